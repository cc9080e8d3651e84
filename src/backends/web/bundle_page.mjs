// Puts the page's modules (page/*.js) together as one classic script, for
// the single-file page, where a module cannot import another. A module may
// import named bindings from a relative path and export functions, classes
// and consts (no `let`: an import is a copy taken when the module has run,
// not a live binding); the modules run once each, in import order, each in
// a scope of its own. The result is stripped of comments and spacing.
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

// Debian's acorn, which emscripten uses too (NODE_PATH, web.sh).
const acorn = createRequire(import.meta.url)('acorn');
const parseOptions = { ecmaVersion: 'latest', locations: false };

function refuse(file, node, what) {
  throw new Error(`${file}: ${what} (at character ${node.start})`);
}

// The module as a script: its imports become consts taken from the modules
// that export them, its exports plain declarations it returns.
function loadModule(file, modules, chain) {
  const known = modules.get(file);
  if (known) return known;
  if (chain.includes(file)) throw new Error(`${file}: imported in a cycle: ${[...chain, file].join(' > ')}`);
  const text = fs.readFileSync(file, 'utf8');
  const ast = acorn.parse(text, { ...parseOptions, sourceType: 'module' });
  const edits = [];
  const exported = [];
  for (const node of ast.body) {
    if (node.type === 'ImportDeclaration') {
      const from = node.source.value;
      if (!from.startsWith('./')) refuse(file, node, `imports ${from}, not a module beside it`);
      const source = loadModule(path.resolve(path.dirname(file), from), modules, [...chain, file]);
      if (!node.specifiers.length) {
        edits.push([node.start, node.end, '']);
        continue;
      }
      const names = node.specifiers.map((s) => {
        if (s.type !== 'ImportSpecifier') refuse(file, s, 'imports other than named ones');
        if (!source.exported.includes(s.imported.name)) refuse(file, s, `${from} exports no ${s.imported.name}`);
        return s.imported.name === s.local.name ? s.local.name : `${s.imported.name}: ${s.local.name}`;
      });
      edits.push([node.start, node.end, `const { ${names.join(', ')} } = ${source.id};`]);
    } else if (node.type === 'ExportNamedDeclaration') {
      const declaration = node.declaration;
      if (!declaration) refuse(file, node, 'exports other than declarations');
      if (declaration.type === 'VariableDeclaration') {
        if (declaration.kind !== 'const') refuse(file, node, `exports a ${declaration.kind}`);
        for (const d of declaration.declarations) {
          if (d.id.type !== 'Identifier') refuse(file, d, 'exports a destructuring');
          exported.push(d.id.name);
        }
      } else exported.push(declaration.id.name);
      edits.push([node.start, declaration.start, '']);
    } else if (/^Export/.test(node.type)) refuse(file, node, 'exports other than named declarations');
  }
  let body = text;
  for (const [start, end, replacement] of edits.reverse()) body = body.slice(0, start) + replacement + body.slice(end);
  const id = 'module_' + path.basename(file, '.js').replace(/[^A-Za-z0-9_]/g, '_');
  if ([...modules.values()].some((m) => m.id === id)) throw new Error(`${file}: a second module named ${id}`);
  const module = { id, exported, script: `const ${id} = (() => {\n${body}\nreturn { ${exported.join(', ')} };\n})();\n` };
  modules.set(file, module);
  return module;
}

// Takes out comments and spacing: the tokens stay as they are, with a space
// only where two would run together, and a line break where there was one
// after a token that can end a statement (so that no statement's end
// moves). The tokens are read again to prove it.
function strip(script) {
  const tokensOf = (text) => {
    const tokens = [];
    acorn.parse(text, { ...parseOptions, sourceType: 'script', onToken: tokens });
    return tokens.filter((t) => t.type !== acorn.tokTypes.eof).map((t) => text.slice(t.start, t.end));
  };
  const tokens = [];
  acorn.parse(script, { ...parseOptions, sourceType: 'script', onToken: tokens });
  const word = /[A-Za-z0-9_$\u0080-\uffff]/;
  const tt = acorn.tokTypes;
  const ends = (t) => t.type.keyword || [tt.name, tt.num, tt.string, tt.regexp, tt.parenR, tt.bracketR, tt.braceR, tt.incDec, tt.backQuote].includes(t.type);
  let out = '';
  for (let i = 0; i < tokens.length && tokens[i].type !== tt.eof; ++i) {
    const token = script.slice(tokens[i].start, tokens[i].end);
    if (i > 0) {
      const gap = script.slice(tokens[i - 1].end, tokens[i].start);
      const last = out[out.length - 1], first = token[0];
      if (/[\n\r\u2028\u2029]/.test(gap) && ends(tokens[i - 1])) out += '\n';
      else if (gap && ((word.test(last) && word.test(first)) || ('+-/.'.includes(last) && last === first))) out += ' ';
    }
    out += token;
  }
  const before = tokensOf(script), after = tokensOf(out);
  if (before.length !== after.length || before.some((t, i) => t !== after[i])) throw new Error('stripping the page changed its tokens');
  return out + '\n';
}

// The script of the modules that `entry` imports, and of `entry`.
export function bundlePage(entry) {
  const modules = new Map();
  loadModule(path.resolve(entry), modules, []);
  return strip(`(() => {\n'use strict';\n${[...modules.values()].map((m) => m.script).join('')}})();\n`);
}
