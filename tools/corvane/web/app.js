// The formula workbench page: the author's formulas, evaluated on every sample record as they are typed.
'use strict';

const $ = (id) => document.getElementById(id);
const state = { formulas: [], focused: 0, functions: [], records: { count: 0, fields: [], rows: [] },
                templateFile: '', evaluation: null, evaluateTimer: 0, explainTimer: 0, evaluateSeq: 0, explainSeq: 0 };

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
    const area = el('textarea', { class: 'formula-text', rows: '1', spellcheck: 'false', 'aria-label': 'formula' });
    area.value = formula.formula;
    const remove = el('button', { class: 'remove', type: 'button', title: 'remove' }, '×');
    const row = el('div', { class: 'formula-row' + (index === state.focused ? ' focused' : '') }, name, area, remove,
                   el('div', { class: 'balance' }));
    row.dataset.index = index;
    name.addEventListener('input', () => { formula.name = name.value; scheduleEvaluate(); renderHeader(); });
    area.addEventListener('input', () => {
      formula.formula = area.value;
      showBalance(row, area.value);
      filterFunctions(wordAtCursor(area));
      scheduleEvaluate();
      scheduleExplain();
    });
    area.addEventListener('focus', () => focusFormula(index));
    area.addEventListener('keyup', () => filterFunctions(wordAtCursor(area)));
    remove.addEventListener('click', () => {
      state.formulas.splice(index, 1);
      state.focused = Math.min(state.focused, Math.max(0, state.formulas.length - 1));
      renderFormulas(); scheduleEvaluate(); scheduleExplain();
    });
    showBalance(row, formula.formula);
    list.append(row);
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
  const match = /[A-Za-z_][A-Za-z0-9_]*$/.exec(before);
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
  const word = wordAtCursor(area);
  const start = area.selectionStart - word.length;
  const call = f.name + (f.most === 0 ? '()' : '(');
  area.setRangeText(call, start, area.selectionEnd, 'end');
  area.focus();
  area.dispatchEvent(new Event('input'));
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

function renderHeader() {
  const head = $('results').tHead;
  head.textContent = '';
  const row = el('tr', {}, el('th', {}, '#'));
  for (const field of state.records.fields) row.append(el('th', {}, field));
  for (const formula of state.formulas) {
    row.append(el('th', { class: 'formula-column', title: formula.formula }, formula.name || formula.formula));
  }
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
  td.append(cell.v + (cell.cut ? '…' : ''));
  if (cell.e !== undefined) {
    td.classList.add('error');
    td.title = cell.e;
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
    const fields = records.rows[i] || [];
    for (let f = 0; f < records.fields.length; f++) tr.append(el('td', { class: 'field' }, fields[f] ?? ''));
    const cells = evaluation.rows[i] || [];
    state.formulas.forEach((_, f) => tr.append(valueCell(cells[f], evaluation.columns[f])));
    tr.addEventListener('click', () => { $('record').value = i + 1; renderTable(); scheduleExplain(0); });
    body.append(tr);
  }
  $('record-count').textContent = records.count ? 'of ' + records.count : '(no records: the variables alone)';
}

// ---- explanation of the formula under the cursor ----

function scheduleExplain(delay = 150) {
  clearTimeout(state.explainTimer);
  state.explainTimer = setTimeout(explain, delay);
}

function treeList(node) {
  const label = el('li', {}, el('span', { class: 'role' }, node.role + ': '), node.text + '  ',
                   el('span', { class: 'role' }, (node.leaf || (node.classification && node.classification.tipo) || '') +
                                                          (node.detail ? ' — ' + node.detail : '')));
  if (node.children && node.children.length) {
    const list = el('ul');
    node.children.forEach((child) => list.append(treeList(child)));
    label.append(list);
  }
  return label;
}

async function explain() {
  const formula = state.formulas[state.focused];
  const target = { plan: $('explain-plan'), accumulator: $('explain-accumulator'), mistakes: $('mistakes'),
                   tree: $('explain-tree') };
  $('explain-formula').textContent = formula ? formula.formula : '';
  Object.values(target).forEach((node) => { node.textContent = ''; });
  if (!formula || !formula.formula.trim()) return;
  const seq = ++state.explainSeq;
  const { status, data } = await api('POST', '/api/explain',
                                     { formula: formula.formula, record: pageState().record, formulas: state.formulas });
  if (seq !== state.explainSeq) return;
  if (status !== 200) { target.mistakes.append(el('li', {}, data.error || 'cannot explain')); return; }
  if (data.plan.compiled) {
    target.plan.append(el('span', { class: 'plan-yes' }, 'Compiled plan: ' + data.plan.tipo));
  } else {
    target.plan.append(el('span', { class: 'plan-no' }, 'No compiled plan: ' +
                          (data.plan.blocker ? '"' + data.plan.blocker.text + '" — ' + data.plan.blocker.reason : '')));
  }
  target.accumulator.append(data.accumulator.reduces
    ? el('span', { class: 'plan-yes' }, 'Reduces to a simple accumulator' + (data.accumulator.falseIsZero ? ' (false is zero)' : ''))
    : el('span', { class: 'plan-no' }, 'No simple accumulator: ' + data.accumulator.reason));
  if (!data.mistakes.length) target.mistakes.append(el('li', { class: 'none' }, 'none found'));
  for (const m of data.mistakes) {
    target.mistakes.append(el('li', { class: 'mistake' }, 'line ' + m.line + ', column ' + m.column + ': ' + m.message));
  }
  if (data.tree) target.tree.append(el('ul', {}, treeList(data.tree)));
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

async function saveTemplate() {
  if (!state.templateFile) { download('template.json', templateText()); return; }
  const { status, data } = await api('PUT', '/api/template', { formulas: state.formulas });
  $('template-file').textContent = status === 200 ? 'saved to ' + data.templateFile : (data.error || 'not saved');
}

function useFormulas(formulas) {
  state.formulas = formulas.length ? formulas : [{ name: 'Field 1', formula: '' }];
  state.focused = 0;
  renderFormulas();
  scheduleEvaluate(0);
  scheduleExplain(0);
}

async function reloadTemplate() {
  const { status, data } = await api('GET', '/api/template');
  if (status === 200) useFormulas(data.formulas);
  else $('template-file').textContent = data.error || 'cannot read the template';
}

function openTemplate(name, text) {
  try {
    const object = JSON.parse(text);
    if (!object || typeof object !== 'object' || Array.isArray(object)) throw new Error('not a JSON object');
    useFormulas(Object.entries(object).map(([key, value]) => ({ name: key, formula: String(value) })));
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
  useFormulas(session.data.formulas);

  $('add-formula').addEventListener('click', () => {
    state.formulas.push({ name: 'Field ' + (state.formulas.length + 1), formula: '' });
    state.focused = state.formulas.length - 1;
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
  $('save-template').addEventListener('click', saveTemplate);
  $('reload-template').addEventListener('click', reloadTemplate);
  $('download-template').addEventListener('click', () => download('template.json', templateText()));
  $('open-template').addEventListener('change', () => readFileInto($('open-template'), openTemplate));
}

document.addEventListener('DOMContentLoaded', start);
