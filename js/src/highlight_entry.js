// highlight.js with all its languages, exposed to the app's JavaScript engine
// as `zorbHighlight`.
import {commonLanguages} from './highlight_common.js';
import hljs from 'highlight.js';

// Guessing compiles each candidate grammar and keeps it, some 0.2 MB each:
// over all ~190 languages a first guess grew the engine by some 35 MB. A
// guess is made among the common languages only.
const detectable = commonLanguages.filter(name => hljs.getLanguage(name));

globalThis.zorbHighlight = {
  languages() {
    return hljs.listLanguages();
  },
  // Each language's name with its aliases: [[name, [alias, ...]], ...].
  aliases() {
    return hljs.listLanguages().map(name => [name, hljs.getLanguage(name).aliases || []]);
  },
  // The languages whose grammar has been compiled so far.
  compiledLanguages() {
    return hljs.listLanguages().filter(name => hljs.getLanguage(name).isCompiled);
  },
  // Highlights `code`; with a language it uses that grammar, otherwise it
  // guesses among the common languages. Returns {html, language, relevance};
  // an unknown language name throws.
  highlight(code, language) {
    const result = language ? hljs.highlight(code, {language, ignoreIllegals: true})
                            : hljs.highlightAuto(code, detectable);
    return {html: result.value, language: result.language || null, relevance: result.relevance};
  },
};
