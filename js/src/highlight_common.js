// The names of highlight.js's common languages (its own `lib/common` set),
// read before the full set is registered: both register on one instance.
import hljs from 'highlight.js/lib/common';

export const commonLanguages = hljs.listLanguages();
