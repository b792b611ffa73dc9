// highlight.js with all its languages, exposed to the app's JavaScript engine
// as `zorbHighlight`.
import hljs from 'highlight.js';

globalThis.zorbHighlight = {
  languages() {
    return hljs.listLanguages();
  },
  // Highlights `code`; with a language it uses that grammar, otherwise it
  // guesses. Returns {html, language, relevance}; an unknown language name
  // throws.
  highlight(code, language) {
    const result = language ? hljs.highlight(code, {language, ignoreIllegals: true}) : hljs.highlightAuto(code);
    return {html: result.value, language: result.language || null, relevance: result.relevance};
  },
};
