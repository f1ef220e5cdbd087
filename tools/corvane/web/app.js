// The formula workbench page: the author's formulas, evaluated on every sample record as they are typed.
'use strict';

const $ = (id) => document.getElementById(id);
const state = { formulas: [], focused: 0, functions: [], records: { count: 0, fields: [], rows: [] },
                templateFile: '', templateVersion: null, dirty: false, explanation: null,
                completion: { items: [], chosen: 0 }, evaluation: null, evaluateTimer: 0, explainTimer: 0,
                evaluateSeq: 0, explainSeq: 0 };

async function api(method, path, body) {
  const init = { method, headers: {} };
  if (body !== undefined) {
    init.headers['Content-Type'] = 'application/json';
    init.body = JSON.stringify(body);
  }
  const response = await fetch(path, init);
  let data = null;
  try { data = await response.json(); } catch (e) { data = { error: 'unreadable answer' }; }
  return { status: response.status, data };
}

function el(tag, attributes, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes || {})) {
    if (key === 'class') node.className = value; else node.setAttribute(key, value);
  }
  for (const child of children) node.append(child);
  return node;
}

// Quotes (" or ') and parentheses as the engine's scanner sees them: inside a literal every byte is text.
function scanBalance(text) {
  let quote = null, quoteAt = -1;
  const open = [];
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quote) { if (c === quote) quote = null; continue; }
    if (c === '"' || c === "'") { quote = c; quoteAt = i; } else if (c === '(') open.push(i);
    else if (c === ')') { if (open.length === 0) return { at: i, message: 'a ")" closes no "("' }; open.pop(); }
  }
  if (quote) return { at: quoteAt, message: 'the quote ' + quote + ' is never closed' };
  if (open.length) return { at: open[open.length - 1], message: open.length + ' "(" left open' };
  return null;
}

function showBalance(row, text) {
  const problem = scanBalance(text);
  const area = row.querySelector('.formula-text');
  const note = row.querySelector('.balance');
  area.classList.toggle('unbalanced', !!problem);
  note.textContent = '';
  if (!problem) return;
  note.append(text.slice(0, problem.at), el('mark', {}, text[problem.at]), text.slice(problem.at + 1), '\n' + problem.message);
}

// ---- formulas ----

function renderFormulas() {
  const list = $('formulas');
  list.textContent = '';
  state.formulas.forEach((formula, index) => {
    const name = el('input', { class: 'formula-name', type: 'text', 'aria-label': 'name', spellcheck: 'false' });
    name.value = formula.name;
    const area = el('textarea', { class: 'formula-text', rows: '1', spellcheck: 'false', 'aria-label': 'formula',
                                  autocomplete: 'off' });
    area.value = formula.formula;
    // The coloured copy of the text lies under the transparent text area, letter over letter.
    const code = el('div', { class: 'code' }, el('pre', { class: 'highlight', 'aria-hidden': 'true' }), area);
    const remove = el('button', { class: 'remove', type: 'button', title: 'remove' }, '×');
    const row = el('div', { class: 'formula-row' + (index === state.focused ? ' focused' : '') }, name, code, remove,
                   el('div', { class: 'balance' }));
    row.dataset.index = index;
    name.addEventListener('input', () => { formula.name = name.value; markDirty(); scheduleEvaluate(); renderHeader(); });
    area.addEventListener('input', () => {
      formula.formula = area.value;
      markDirty();
      showBalance(row, area.value);
      paintFormula(row, index);
      filterFunctions(wordAtCursor(area));
      openCompletion(area, false);
      scheduleEvaluate();
      scheduleExplain();
    });
    area.addEventListener('focus', () => { focusFormula(index); followCursor(area); });
    area.addEventListener('blur', () => { closeCompletion(); $('signature').hidden = true; });
    area.addEventListener('keydown', (event) => completionKey(event, area));
    for (const type of ['keyup', 'click']) area.addEventListener(type, () => followCursor(area));
    area.addEventListener('scroll', () => { row.querySelector('.highlight').scrollTop = area.scrollTop; });
    remove.addEventListener('click', () => {
      state.formulas.splice(index, 1);
      state.focused = Math.min(state.focused, Math.max(0, state.formulas.length - 1));
      markDirty();
      renderFormulas(); scheduleEvaluate(); scheduleExplain();
    });
    showBalance(row, formula.formula);
    list.append(row);
    paintFormula(row, index);
  });
}

function focusFormula(index) {
  if (state.focused === index) return;
  state.focused = index;
  document.querySelectorAll('.formula-row').forEach((row) =>
    row.classList.toggle('focused', Number(row.dataset.index) === index));
  scheduleExplain(0);
}

function focusedArea() {
  const row = document.querySelector('.formula-row[data-index="' + state.focused + '"]');
  return row ? row.querySelector('.formula-text') : null;
}

// ---- functions: a side list that filters on the word being typed ----

function wordAtCursor(area) {
  const before = area.value.slice(0, area.selectionStart);
  const match = /[A-Za-z_$][A-Za-z0-9_.$]*$/.exec(before);
  return match ? match[0] : '';
}

function renderFunctions(filter) {
  const list = $('functions');
  list.textContent = '';
  const wanted = (filter || '').toUpperCase();
  for (const f of state.functions) {
    if (wanted && !f.name.toUpperCase().startsWith(wanted)) continue;
    // The engine's own catalogue: what the call answers, how many arguments it takes, and an example.
    const title = f.description + '\n' + f.name + ' ' + f.phrase + '\nExample: ' + f.example;
    const item = el('li', { class: f.route, title }, el('span', { class: 'name' }, f.name),
                    el('span', { class: 'args' }, '(' + f.arguments + ')'));
    item.addEventListener('mousedown', (event) => { event.preventDefault(); insertFunction(f); });
    list.append(item);
  }
}

function filterFunctions(word) {
  $('function-filter').value = word;
  renderFunctions(word);
}

function insertFunction(f) {
  const area = focusedArea();
  if (!area) return;
  insertAtWord(area, f.name + (f.most === 0 ? '()' : '('));
}

function insertAtWord(area, text) {
  const start = area.selectionStart - wordAtCursor(area).length;
  area.setRangeText(text, start, area.selectionEnd, 'end');
  area.focus();
  area.dispatchEvent(new Event('input'));
  closeCompletion();
  followCursor(area);
}

// ---- the formula text: where the cursor is, what it may complete, which call it is in ----

// Scans the text up to `end` as the engine's scanner does (inside a quote every byte is text), answering whether
// `end` is inside a literal and the calls left open there, innermost last, each with its commas so far.
function scanTo(text, end) {
  let quote = null;
  const open = [];
  for (let i = 0; i < end; i++) {
    const c = text[i];
    if (quote) { if (c === quote) quote = null; continue; }
    if (c === '"' || c === "'") quote = c;
    else if (c === '(') open.push({ at: i, commas: 0 });
    else if (c === ')') open.pop();
    else if (c === ',' && open.length) open[open.length - 1].commas++;
  }
  return { inText: !!quote, open };
}

function functionNamed(name) {
  const wanted = name.toUpperCase();
  return state.functions.find((f) => f.name.toUpperCase() === wanted);
}

// The call whose parentheses hold the cursor, with the argument the cursor is in; null outside any known call.
function callAtCursor(text, cursor) {
  const scan = scanTo(text, cursor);
  if (scan.inText && !scan.open.length) return null;
  for (let k = scan.open.length - 1; k >= 0; k--) {
    const name = /([A-Za-z_][A-Za-z0-9_.]*)\s*$/.exec(text.slice(0, scan.open[k].at));
    const f = name && functionNamed(name[1]);
    if (f) return { f, argument: scan.open[k].commas };
  }
  return null;
}

// Names the author may mean at the cursor: functions of the engine's catalogue, the records' fields and the
// page's formula variables, those starting with the word typed first.
function completions(word) {
  const wanted = word.toUpperCase();
  const starts = (name) => name.toUpperCase().startsWith(wanted) && name.toUpperCase() !== wanted;
  const items = [];
  for (const name of state.records.fields) if (starts(name)) items.push({ kind: 'field', name });
  for (const formula of state.formulas) {
    if (/^(VAR|SUM)\./i.test(formula.name) && starts(formula.name)) items.push({ kind: 'variable', name: formula.name });
  }
  for (const f of state.functions) if (starts(f.name)) items.push({ kind: 'function', name: f.name, f });
  return items.slice(0, 12);
}

function caretPoint(area, offset) {
  const before = area.value.slice(0, offset).split('\n');
  const style = getComputedStyle(area);
  const rect = area.getBoundingClientRect();
  const lineHeight = parseFloat(style.lineHeight) || 18;
  const column = before[before.length - 1].length;
  return { left: rect.left + window.scrollX + parseFloat(style.paddingLeft) + 1 + column * charWidth(style.font),
           top: rect.top + window.scrollY + parseFloat(style.paddingTop) + before.length * lineHeight - area.scrollTop,
           lineHeight };
}

function charWidth(font) {
  const context = (charWidth.canvas ||= document.createElement('canvas')).getContext('2d');
  context.font = font;
  return context.measureText('M').width;
}

function openCompletion(area, asked) {
  const word = wordAtCursor(area);
  const scan = scanTo(area.value, area.selectionStart);
  const items = !scan.inText && (word.length > 0 || asked) ? completions(word) : [];
  const menu = $('completion');
  state.completion = { items, chosen: 0 };
  if (!items.length) { closeCompletion(); return; }
  menu.textContent = '';
  items.forEach((item, i) => {
    const detail = item.f ? item.f.arguments : item.kind;
    const entry = el('li', { class: 'kind-' + item.kind + (i === 0 ? ' chosen' : ''), role: 'option' },
                     el('span', { class: 'name' }, item.name), el('span', { class: 'detail' }, detail));
    if (item.f) entry.title = item.f.description;
    entry.addEventListener('mousedown', (event) => { event.preventDefault(); acceptCompletion(area, i); });
    menu.append(entry);
  });
  const point = caretPoint(area, area.selectionStart - word.length);
  menu.hidden = false;
  Object.assign(menu.style, { left: inView(point.left, menu) + 'px', top: point.top + 'px' });
}

function closeCompletion() {
  $('completion').hidden = true;
  state.completion.items = [];
}

function acceptCompletion(area, i) {
  const item = state.completion.items[i];
  if (!item) return;
  insertAtWord(area, item.f ? item.name + (item.f.most === 0 ? '()' : '(') : item.name);
}

function completionKey(event, area) {
  if (event.key === ' ' && event.ctrlKey) { event.preventDefault(); openCompletion(area, true); return; }
  const open = !$('completion').hidden && state.completion.items.length;
  if (!open) return;
  const count = state.completion.items.length;
  const move = { ArrowDown: 1, ArrowUp: count - 1 }[event.key];
  if (move) {
    event.preventDefault();
    state.completion.chosen = (state.completion.chosen + move) % count;
    [...$('completion').children].forEach((li, i) => li.classList.toggle('chosen', i === state.completion.chosen));
  } else if (event.key === 'Enter' || event.key === 'Tab') {
    event.preventDefault();
    acceptCompletion(area, state.completion.chosen);
  } else if (event.key === 'Escape') {
    event.preventDefault();
    closeCompletion();
  }
}

// The argument list of the call around the cursor, its current argument in bold, with the catalogue's
// description and example.
function showSignature(area) {
  const tip = $('signature');
  const call = callAtCursor(area.value, area.selectionStart);
  if (!call || document.activeElement !== area) { tip.hidden = true; return; }
  const names = call.f.arguments ? call.f.arguments.split(/,\s*/) : [];
  const current = Math.min(call.argument, names.length - 1);
  const list = el('span', { class: 'args' });
  names.forEach((name, i) => list.append(i ? ', ' : '', i === current ? el('b', {}, name) : name));
  tip.textContent = '';
  tip.append(el('div', { class: 'call' }, el('span', { class: 'name' }, call.f.name), '(', list, ')'),
             el('div', { class: 'description' }, call.f.description),
             el('div', { class: 'example' }, 'Example: ', el('code', {}, call.f.example)));
  const point = caretPoint(area, area.selectionStart);
  tip.hidden = false;
  // Above the line being typed, so the completion list below it stays clear; below it at the top of the page.
  const above = point.top - point.lineHeight - tip.offsetHeight - 4;
  const top = above >= window.scrollY ? above : point.top + 4;
  Object.assign(tip.style, { left: inView(point.left, tip) + 'px', top: top + 'px' });
}

// A left edge that keeps the floating `node` inside the window, for a caret on a long soft-wrapped line.
function inView(left, node) {
  return Math.max(window.scrollX, Math.min(left, window.scrollX + document.documentElement.clientWidth - node.offsetWidth - 8));
}

function followCursor(area) {
  showSignature(area);
  markTreeAtCursor(area.selectionStart);
}

// ---- colouring and the lint's underlines, drawn in the copy under the text area ----

const tokenPatterns = [
  ['string', /^("[^"]*("|$)|'[^']*('|$))/],
  ['number', /^\d+(\.\d+)?/],
  ['function', /^[A-Za-z_][A-Za-z0-9_]*(?=\s*\()/],
  ['name', /^[A-Za-z_$][A-Za-z0-9_.$]*/],
  ['operator', /^(==|!=|<>|<=|>=|[-+*\/%^=<>!&|,()])/],
];

function tokenClasses(text) {
  const classes = new Array(text.length).fill('');
  for (let i = 0; i < text.length;) {
    const rest = text.slice(i);
    const found = tokenPatterns.map(([kind, pattern]) => [kind, pattern.exec(rest)]).find(([, m]) => m);
    const length = found ? found[1][0].length : 1;
    classes.fill(found ? 'tok-' + found[0] : '', i, i + length);
    i += length;
  }
  return classes;
}

// The offset in the page's text of a 1-based line and column as the engine counts them: columns count
// characters, and a character beyond the 16-bit range takes two places in a script's string.
function offsetOf(text, line, column) {
  let at = 0;
  let l = 1;
  let c = 1;
  for (const character of text) {
    if (l === line && c === column) return at;
    if (character === '\n') { l++; c = 1; } else c++;
    at += character.length;
  }
  return l === line && c === column ? at : -1;
}

function paintFormula(row, index) {
  const text = state.formulas[index].formula;
  const classes = tokenClasses(text);
  const marks = new Array(text.length).fill(null);
  const explained = state.explanation;
  if (explained && explained.formula === text) {
    for (const m of explained.mistakes) {
      if (!m.line) continue;
      const at = Math.min(offsetOf(text, m.line, m.column), Math.max(0, text.length - 1));
      if (at >= 0) marks.fill(m.message, at, at + Math.max(1, (m.token || '').length));
    }
  }
  const pre = row.querySelector('.highlight');
  pre.textContent = '';
  for (let i = 0; i < text.length;) {
    let j = i + 1;
    while (j < text.length && classes[j] === classes[i] && marks[j] === marks[i]) j++;
    pre.append(el('span', { class: classes[i] + (marks[i] ? ' lint' : '') }, text.slice(i, j)));
    i = j;
  }
  pre.append('\n');  // a last empty line keeps its height, as the text area's does
  const area = row.querySelector('.formula-text');
  // The copy lies under the text area, so the underlined mistakes are told on hovering the text area itself.
  area.title = [...new Set(marks.filter(Boolean))].join('\n');
  area.style.height = 'auto';
  area.style.height = area.scrollHeight + 2 + 'px';
}

// ---- evaluation ----

function pageState() {
  return { page: Number($('page').value) || 1, pages: Number($('pages').value) || 1,
           record: (Number($('record').value) || 1) - 1 };
}

function scheduleEvaluate(delay = 120) {
  clearTimeout(state.evaluateTimer);
  state.evaluateTimer = setTimeout(evaluate, delay);
}

async function evaluate() {
  const seq = ++state.evaluateSeq;
  const started = performance.now();
  const { status, data } = await api('POST', '/api/evaluate', { formulas: state.formulas, state: pageState() });
  if (seq !== state.evaluateSeq) return;  // a later keystroke's answer is on its way
  if (status !== 200) { $('status').textContent = data.error || 'evaluation failed'; return; }
  state.evaluation = data;
  renderTable();
  const took = Math.round(performance.now() - started);
  $('status').textContent = data.evaluated + ' values in ' + took + ' ms' + (data.complete ? '' : ' — ' + data.reason);
}

// The formulas' values come first, so that they are in view beside the editor; the records' fields follow.
function renderHeader() {
  const head = $('results').tHead;
  head.textContent = '';
  const row = el('tr', {}, el('th', {}, '#'));
  for (const formula of state.formulas) {
    row.append(el('th', { class: 'formula-column', title: formula.formula }, formula.name || formula.formula));
  }
  for (const field of state.records.fields) row.append(el('th', {}, field));
  head.append(row);
}

function valueCell(cell, column) {
  if (column && column.refused) return el('td', { class: 'value error' }, column.refused);
  if (!cell) return el('td', { class: 'value' }, '');
  const td = el('td', { class: 'value kind-' + cell.k });
  if (cell.svg) {
    td.append(el('img', { src: 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(cell.svg), alt: cell.v }));
    td.classList.add('barcode');
  }
  td.append(el('span', { class: 'text' }, cell.v + (cell.cut ? '…' : '')));
  if (cell.e !== undefined) {
    td.classList.add('error');
    td.title = cell.e + (cell.h ? '\n' + cell.h : '');
    if (cell.e !== cell.v) td.append(el('span', { class: 'hint' }, cell.e));
    if (cell.h) td.append(el('span', { class: 'hint' }, cell.h));
  }
  return td;
}

function renderTable() {
  renderHeader();
  const body = $('results').tBodies[0];
  body.textContent = '';
  const evaluation = state.evaluation || { rows: [], columns: [] };
  const records = state.records;
  const current = pageState().record;
  const count = Math.max(records.count, 1);
  for (let i = 0; i < count; i++) {
    const tr = el('tr', { class: i === current ? 'current' : '' }, el('td', { class: 'field' }, String(i + 1)));
    const cells = evaluation.rows[i] || [];
    state.formulas.forEach((_, f) => tr.append(valueCell(cells[f], evaluation.columns[f])));
    const fields = records.rows[i] || [];
    for (let f = 0; f < records.fields.length; f++) tr.append(el('td', { class: 'field' }, fields[f] ?? ''));
    tr.addEventListener('click', () => { $('record').value = i + 1; renderTable(); scheduleExplain(0); });
    body.append(tr);
  }
  $('record-count').textContent = records.count ? 'of ' + records.count : '(no records: the variables alone)';
}

// ---- explanation of the formula being edited ----

function scheduleExplain(delay = 150) {
  clearTimeout(state.explainTimer);
  state.explainTimer = setTimeout(explain, delay);
}

// The parts of a formula as the author thinks of them; the engine's own names stay in the details.
const partKinds = { literal: 'literal', argumento: 'value', not: 'negation', or: 'or', and: 'and',
                    comparacion: 'comparison', suma: 'sum or joined text', aritmetica: 'arithmetic', funcion: 'call' };
const planKinds = { if: 'a choice', comparison: 'a comparison', engine_function: 'a report function',
                    function: 'a function call', not: 'a negation', value: 'a constant', variable: 'a name' };

function treeList(node, formula) {
  const kind = node.classification && node.classification.tipo;
  const label = el('li', {}, el('span', { class: 'role' }, node.role + ': '), node.text + '  ',
                   el('span', { class: 'role' }, (node.leaf || partKinds[kind] || '') +
                                                 (node.detail ? ' — ' + node.detail : '')));
  const start = node.line ? offsetOf(formula, node.line, node.column) : -1;
  label.dataset.start = start;
  label.dataset.end = start + node.text.length;
  if (node.children && node.children.length) {
    const list = el('ul');
    node.children.forEach((child) => list.append(treeList(child, formula)));
    label.append(list);
  }
  return label;
}

// The innermost part of the tree that holds the cursor is marked, so the tree reads along with the typing.
function markTreeAtCursor(cursor) {
  let best = null;
  for (const item of document.querySelectorAll('#explain-tree li')) {
    item.classList.remove('at-cursor');
    if (Number(item.dataset.start) <= cursor && cursor <= Number(item.dataset.end)) best = item;
  }
  if (best) {
    best.classList.add('at-cursor');
    best.firstChild.scrollIntoView({ block: 'nearest' });
  }
}

function planWords(plan) {
  if (plan.compiled) return 'Prepared once as ' + (planKinds[plan.tipo] || 'a plan') + ' and reused on every record.';
  return 'Worked out part by part on every record' +
         (plan.blocker ? ', because of "' + plan.blocker.text + '": ' + plan.blocker.reason : '') + '.';
}

function accumulatorWords(accumulator) {
  return accumulator.reduces
    ? 'Sums and counts over it take the quick path' + (accumulator.falseIsZero ? ' (a false condition adds nothing).' : '.')
    : 'Sums and counts over it evaluate it on every record: ' + accumulator.reason + '.';
}

async function explain() {
  const formula = state.formulas[state.focused];
  const target = { plan: $('explain-plan'), accumulator: $('explain-accumulator'), mistakes: $('mistakes'),
                   tree: $('explain-tree'), raw: $('explain-raw') };
  // The formula's text is shown with its explanation, never beside another formula's.
  const heading = formula ? (formula.name ? formula.name + ' = ' : '') + formula.formula : '';
  if (!formula || !formula.formula.trim()) {
    Object.values(target).forEach((node) => { node.textContent = ''; });
    $('explain-formula').textContent = heading;
    return;
  }
  const seq = ++state.explainSeq;
  const { status, data } = await api('POST', '/api/explain',
                                     { formula: formula.formula, record: pageState().record, formulas: state.formulas });
  if (seq !== state.explainSeq) return;
  Object.values(target).forEach((node) => { node.textContent = ''; });
  $('explain-formula').textContent = heading;
  if (status !== 200) { target.mistakes.append(el('li', {}, data.error || 'cannot explain')); return; }
  state.explanation = data;
  const row = document.querySelector('.formula-row[data-index="' + state.focused + '"]');
  if (row) paintFormula(row, state.focused);
  target.plan.append(planWords(data.plan));
  target.accumulator.append(accumulatorWords(data.accumulator));
  target.raw.textContent = JSON.stringify({ plan: data.plan, accumulator: data.accumulator }, null, 1);
  if (!data.mistakes.length) target.mistakes.append(el('li', { class: 'none' }, 'none found'));
  for (const m of data.mistakes) {
    target.mistakes.append(el('li', { class: 'mistake' }, 'line ' + m.line + ', column ' + m.column + ': ' + m.message));
  }
  if (data.tree) target.tree.append(el('ul', {}, treeList(data.tree, data.formula)));
  const area = focusedArea();
  if (area) markTreeAtCursor(area.selectionStart);
}

// ---- records ----

async function loadRecords() {
  const body = { format: $('records-format').value, text: $('records-text').value,
                 dateColumns: $('date-columns').value.split(',').map((s) => s.trim()).filter(Boolean),
                 decimalComma: $('decimal-comma').checked, dateFormat: $('date-format').value.trim() };
  const { status, data } = await api('POST', '/api/records', body);
  // What the reader noticed (a detected ';', numbers written another way) is shown beside the loader.
  $('records-problem').textContent = status === 200 ? (data.notices || []).join('; ')
                                                     : (data.error || 'cannot load the records');
  if (status !== 200) return;
  state.records = data;
  $('record').max = Math.max(1, data.count);
  renderTable();
  scheduleEvaluate(0);
}

function readFileInto(input, done) {
  const file = input.files[0];
  if (!file) return;
  file.text().then((text) => { done(file.name, text); input.value = ''; });
}

// ---- template: the file `corvane eval --template` reads ----

function templateText() {
  const lines = state.formulas.map((f) => '  ' + JSON.stringify(f.name) + ': ' + JSON.stringify(f.formula));
  return '{\n' + lines.join(',\n') + '\n}\n';
}

function download(name, text) {
  const link = el('a', { href: URL.createObjectURL(new Blob([text], { type: 'application/json' })), download: name });
  document.body.append(link);
  link.click();
  link.remove();
}

function markDirty() { state.dirty = true; }

function useTemplateFile(data) {
  state.templateVersion = data.version;
  $('template-conflict').hidden = true;
  useFormulas(data.formulas);
  $('template-file').textContent = 'template: ' + data.templateFile;
}

async function saveTemplate(version = state.templateVersion) {
  if (!state.templateFile) { download('template.json', templateText()); state.dirty = false; return; }
  const { status, data } = await api('PUT', '/api/template', { formulas: state.formulas, version });
  if (status === 409 && data.conflict) { showConflict(data); return; }
  $('template-file').textContent = status === 200 ? 'saved to ' + data.templateFile : (data.error || 'not saved');
  if (status !== 200) return;
  state.templateVersion = data.version;
  state.dirty = false;
  $('template-conflict').hidden = true;
}

// The file changed on disk since the page loaded it: the author chooses between the two, nothing is lost.
function showConflict(data) {
  const when = data.modified ? new Date(data.modified).toLocaleString() : '';
  $('conflict-text').textContent = data.version === 'missing'
    ? 'The template file was deleted since it was loaded.'
    : 'The template file was changed by another program since it was loaded' + (when ? ' (' + when + ')' : '') + '.';
  $('conflict-load').hidden = !data.formulas;
  $('conflict-load').onclick = () => { useTemplateFile(data); };
  $('conflict-overwrite').onclick = () => saveTemplate(data.version);
  $('template-conflict').hidden = false;
}

function useFormulas(formulas) {
  state.formulas = formulas.length ? formulas : [{ name: 'Field 1', formula: '' }];
  state.focused = 0;
  state.dirty = false;
  state.explanation = null;
  renderFormulas();
  scheduleEvaluate(0);
  scheduleExplain(0);
}

async function reloadTemplate() {
  const { status, data } = await api('GET', '/api/template');
  if (status === 200) useTemplateFile(data);
  else $('template-file').textContent = data.error || 'cannot read the template';
  return status === 200;
}

function openTemplate(name, text) {
  try {
    const object = JSON.parse(text);
    if (!object || typeof object !== 'object' || Array.isArray(object)) throw new Error('not a JSON object');
    useFormulas(Object.entries(object).map(([key, value]) => ({ name: key, formula: String(value) })));
    state.dirty = true;
    $('template-file').textContent = 'opened ' + name;
  } catch (e) {
    $('template-file').textContent = name + ': ' + e.message;
  }
}

// ---- start ----

async function start() {
  const [session, functions] = await Promise.all([api('GET', '/api/session'), api('GET', '/api/functions')]);
  state.functions = functions.data;
  state.records = session.data.records;
  state.templateFile = session.data.templateFile;
  $('template-file').textContent = state.templateFile ? 'template: ' + state.templateFile : 'no template file (Save downloads)';
  $('reload-template').disabled = !state.templateFile;
  $('record').max = Math.max(1, state.records.count);
  renderFunctions('');
  // The file on disk, not what this server last saved: another program may have changed it since.
  if (!state.templateFile || !(await reloadTemplate())) useFormulas(session.data.formulas);
  window.addEventListener('beforeunload', (event) => {
    if (!state.dirty) return;
    event.preventDefault();
    event.returnValue = '';
  });

  $('add-formula').addEventListener('click', () => {
    state.formulas.push({ name: 'Field ' + (state.formulas.length + 1), formula: '' });
    state.focused = state.formulas.length - 1;
    markDirty();
    renderFormulas();
    focusedArea().focus();
  });
  $('function-filter').addEventListener('input', () => renderFunctions($('function-filter').value));
  for (const id of ['page', 'pages', 'record']) {
    $(id).addEventListener('input', () => { scheduleEvaluate(0); if (id === 'record') scheduleExplain(0); });
  }
  $('load-records').addEventListener('click', loadRecords);
  $('records-file').addEventListener('change', () => readFileInto($('records-file'), (name, text) => {
    $('records-text').value = text;
    $('records-format').value = /\.csv$/i.test(name) ? 'csv' : 'jsonl';
    loadRecords();
  }));
  $('save-template').addEventListener('click', () => saveTemplate());
  $('reload-template').addEventListener('click', () => {
    if (!state.dirty || window.confirm('Discard the changes not saved and load the file?')) reloadTemplate();
  });
  $('download-template').addEventListener('click', () => download('template.json', templateText()));
  $('open-template').addEventListener('change', () => readFileInto($('open-template'), openTemplate));
}

document.addEventListener('DOMContentLoaded', start);
