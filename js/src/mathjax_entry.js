// MathJax's TeX input and SVG output on the lite DOM adaptor, exposed to the
// app's JavaScript engine as `zorbMath`. The engine has no browser DOM, so the
// menu, speech and explorer components are not part of this bundle.
import {mathjax} from 'mathjax-full/js/mathjax.js';
import {TeX} from 'mathjax-full/js/input/tex.js';
import {SVG} from 'mathjax-full/js/output/svg.js';
import {liteAdaptor} from 'mathjax-full/js/adaptors/liteAdaptor.js';
import {RegisterHTMLHandler} from 'mathjax-full/js/handlers/html.js';
import 'mathjax-full/js/input/tex/ams/AmsConfiguration.js';
import 'mathjax-full/js/input/tex/amscd/AmsCdConfiguration.js';

let adaptor = null;
let tex = null;
let svg = null;

globalThis.zorbMath = {
  // Creates the one typesetter; `texOptions` and `svgOptions` are plain objects.
  start(texOptions, svgOptions) {
    if (tex) return true;
    adaptor = liteAdaptor();
    RegisterHTMLHandler(adaptor);
    // Every TeX package builds on `base`; a package list that names only
    // extensions still gets it, first.
    const options = Object.assign({}, texOptions);
    const packages = (options.packages || []).filter((name) => name !== 'base');
    options.packages = ['base', ...packages];
    tex = new TeX(options);
    svg = new SVG(svgOptions);
    return true;
  },
  // Typesets one formula into the markup of one standalone <svg> element.
  typeset(text, convertOptions, documentOptions) {
    if (!tex) throw new Error('typesetter not started');
    const doc = mathjax.document('', Object.assign({InputJax: tex, OutputJax: svg}, documentOptions || {}));
    const node = doc.convert(text, convertOptions);
    const svgNode = adaptor.firstChild(node);
    return adaptor.outerHTML(svgNode || node);
  },
};
