// The workbench page in a real browser: the system's headless Chromium, driven by puppeteer-core, against
// `corvane serve` started on a free loopback port in a temporary folder. Writes the README's screenshots.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const build = process.env.CORVANE_BUILD || path.join(root, 'build/release');
const corvane = path.join(build, 'tools/corvane/corvane');
const decoder = path.join(build, 'tests/corvane_decode_png');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const screenshots = process.env.WORKBENCH_SCREENSHOTS || path.join(root, 'docs');
const patience = { timeout: 15000 };

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'workbench-'));
let server;
let browser;
let page;

// Starts `corvane serve` and answers the address it prints.
function startServer() {
  fs.writeFileSync(path.join(folder, 'lines.csv'),
                   'CUSTOMER,QTY,PRICE,COUNTRY\nACME,2,10.50,ES\nGlobex,3,4.25,FR\nInitech,1,99.00,ES\n');
  fs.writeFileSync(path.join(folder, 'template.json'), JSON.stringify({
    'Customer': 'Upper(CUSTOMER)',
    'VAR.NETO': 'QTY * PRICE',
    'Gross': 'Round(VAR.NETO * 1.21, 2)',
    'Country': 'IF(COUNTRY == "ES", "Spain", CONTRY)',
  }, null, 2));
  server = spawn(corvane, ['serve', '--port', '0', '--records', 'lines.csv', '--template', 'template.json'],
                 { cwd: folder, stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let printed = '';
    server.stdout.on('data', (chunk) => {
      printed += chunk;
      const match = /http:\/\/127\.0\.0\.1:\d+\//.exec(printed);
      if (match) resolve(match[0]);
    });
    server.on('exit', (code) => reject(new Error('corvane serve ended with ' + code)));
  });
}

// The text of every cell of the table's column `header`, top to bottom.
async function column(header) {
  return page.$$eval('#results tr', (rows, name) => {
    const headers = [...rows[0].children].map((cell) => cell.textContent);
    const at = headers.indexOf(name);
    return rows.slice(1).map((row) => (at < 0 ? null : row.children[at]?.textContent));
  }, header);
}

async function waitForColumn(header, expected) {
  await page.waitForFunction((name, wanted) => {
    const rows = [...document.querySelectorAll('#results tr')];
    if (!rows.length) return false;
    const at = [...rows[0].children].map((cell) => cell.textContent).indexOf(name);
    if (at < 0) return false;
    const got = rows.slice(1).map((row) => row.children[at]?.textContent);
    return JSON.stringify(got) === JSON.stringify(wanted);
  }, patience, header, expected).catch(async (e) => {
    assert.deepEqual(await column(header), expected, e.message);
  });
}

// Adds a formula row and types the formula into it, as an author would.
async function addFormula(name, formula) {
  await page.click('#add-formula');
  const rows = await page.$$('.formula-row');
  const row = rows[rows.length - 1];
  const nameInput = await row.$('.formula-name');
  await nameInput.click({ clickCount: 3 });
  await nameInput.type(name);
  const area = await row.$('.formula-text');
  await area.click();
  await area.type(formula);
  return row;
}

// Puts the cursor of the formula row `row` at `offset` (the end when omitted), as a click there would.
async function placeCursor(row, offset) {
  const area = await row.$('.formula-text');
  await area.focus();
  await area.evaluate((node, at) => {
    const to = at === undefined ? node.value.length : at;
    node.setSelectionRange(to, to);
    node.dispatchEvent(new Event('keyup'));
  }, offset);
  return area;
}

async function formulaRow(name) {
  for (const row of await page.$$('.formula-row')) {
    if (await row.$eval('.formula-name', (input) => input.value) === name) return row;
  }
  throw new Error('no formula named ' + name);
}

async function visibleText(selector) {
  return page.$eval(selector, (node) => (node.hidden || node.offsetParent === null ? '' : node.innerText));
}

before(async () => {
  const address = await startServer();
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--font-render-hinting=none'],
    defaultViewport: { width: 1400, height: 1000, deviceScaleFactor: 1 },
  });
  page = await browser.newPage();
  page.on('pageerror', (error) => { throw error; });
  await page.goto(address, { waitUntil: 'networkidle0' });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
  fs.rmSync(folder, { recursive: true, force: true });
});

test('the template file and the sample records open with their values', async () => {
  await waitForColumn('Customer', ['ACME', 'GLOBEX', 'INITECH']);
  await waitForColumn('Gross', ['25.41', '15.43', '119.79']);
});

test('a typed formula shows its value on every record', async () => {
  await addFormula('Line', 'QTY * PRICE + 1');
  await waitForColumn('Line', ['22', '13.75', '100']);
});

test('unbalanced quotes and parentheses are marked while typing', async () => {
  const row = await addFormula('Label', 'Upper(CUSTOMER + "x');
  assert.ok(await row.$('.formula-text.unbalanced'));
  assert.match(await row.$eval('.balance', (note) => note.textContent), /never closed/);
  const area = await row.$('.formula-text');
  await area.type('")');
  await page.waitForFunction((r) => !r.querySelector('.formula-text.unbalanced'), patience, row);
  await waitForColumn('Label', ['ACMEX', 'GLOBEXX', 'INITECHX']);
});

test('an error value is highlighted with its plain-English hint', async () => {
  await page.waitForFunction(() => document.querySelectorAll('td.value.error .hint').length >= 1, patience);
  const hints = await page.$$eval('td.value.error .hint', (spans) => spans.map((s) => s.textContent).join('\n'));
  assert.match(hints, /COUNTRY/);  // CONTRY is not among the variables; the hint names the closest one
});

test('a likely mistake is shown for the formula being edited', async () => {
  await addFormula('Plural', 'IF(QTY = 1, "one", "many")');
  await page.waitForFunction(() => [...document.querySelectorAll('#mistakes li.mistake')]
    .some((item) => item.textContent.includes('==')), patience);
});

test('the likely mistake is underlined where it points and the text is coloured', async () => {
  const row = await formulaRow('Plural');
  await row.waitForSelector('.highlight .lint', patience);
  assert.equal(await row.$eval('.highlight .lint', (span) => span.textContent), '=');
  const kinds = await row.$$eval('.highlight span', (spans) => spans.map((s) => [s.className, s.textContent]));
  assert.deepEqual(kinds.filter(([kind]) => kind === 'tok-function').map(([, text]) => text), ['IF']);
  assert.deepEqual(kinds.filter(([kind]) => kind === 'tok-string').map(([, text]) => text), ['"one"', '"many"']);
  assert.ok(kinds.some(([kind, text]) => kind === 'tok-name' && text === 'QTY'));
  assert.ok(kinds.some(([kind, text]) => kind === 'tok-number' && text === '1'));
  // The coloured copy says what the text area says, letter for letter.
  assert.equal(await row.$eval('.highlight', (pre) => pre.textContent), 'IF(QTY = 1, "one", "many")\n');
  // Characters of any width before the mistake: the underline still falls on it.
  const wide = await addFormula('Wide', 'IF("😀€" + CUSTOMER = "x", 1, 2)');
  await wide.waitForSelector('.highlight .lint', patience);
  assert.equal(await wide.$eval('.highlight .lint', (span) => span.textContent), '=');
  await (await wide.$('.remove')).click();
});

test('the explanation follows the formula being edited, in plain words, the internals under details', async () => {
  await placeCursor(await formulaRow('Gross'), 8);
  await page.waitForFunction(() => document.getElementById('explain-formula').textContent.startsWith('Gross'),
                             patience);
  await page.waitForFunction(() => document.querySelector('#explain-tree li.at-cursor'), patience);
  // The cursor is in VAR.NETO, the first argument of Round: the innermost part holding it is marked.
  assert.match(await page.$eval('#explain-tree li.at-cursor', (li) => li.firstChild.textContent), /argument|operand|part/);
  const shown = await visibleText('#explain');
  assert.doesNotMatch(shown, /engine_function|compiled plan|funcion|aritmetica|argumento|suma\b/);
  assert.equal(await visibleText('#explain-plan'), '');
  await page.click('#explain-details summary');
  assert.match(await visibleText('#explain-plan'), /record/);
  assert.match(await visibleText('#explain-raw'), /"compiled"/);
  await page.click('#explain-details summary');
});

test('function, field and variable names complete at the cursor from the catalogue and the session', async () => {
  const row = await addFormula('Done', 'upp');
  await page.waitForSelector('#completion:not([hidden])', patience);
  const offered = await page.$$eval('#completion li .name', (names) => names.map((n) => n.textContent));
  assert.ok(offered.includes('Upper'), offered.join(','));
  await page.keyboard.press('Enter');
  const area = await row.$('.formula-text');
  assert.equal(await area.evaluate((node) => node.value), 'Upper(');
  // Inside the call the catalogue's description and example of Upper are shown, its argument in bold.
  await page.waitForSelector('#signature:not([hidden])', patience);
  const catalogue = await page.evaluate(async () => (await (await fetch('/api/functions')).json()));
  const upper = catalogue.find((f) => f.name === 'Upper');
  const tip = await page.$eval('#signature', (node) => node.textContent);
  assert.ok(tip.includes(upper.description) && tip.includes(upper.example), tip);
  await area.type('CUST');
  await page.waitForFunction(() => [...document.querySelectorAll('#completion li .name')]
    .some((n) => n.textContent === 'CUSTOMER'), patience);
  await page.keyboard.press('Tab');
  await area.type(') + Str(VAR.N');
  await page.waitForFunction(() => [...document.querySelectorAll('#completion li .name')]
    .some((n) => n.textContent === 'VAR.NETO'), patience);
  await page.keyboard.press('Enter');
  await area.type(', ');
  assert.match(await page.$eval('#signature b', (b) => b.textContent), /./);
  const second = await page.$eval('#signature', (node) => node.textContent);
  assert.ok(second.startsWith('Str('), second);
  await area.type('3)');
  await page.keyboard.press('Escape');
  assert.equal(await area.evaluate((node) => node.value), 'Upper(CUSTOMER) + Str(VAR.NETO, 3)');
  await waitForColumn('Done', ['ACME 21', 'GLOBEX 13', 'INITECH 99']);
  // Inside a text no name is offered.
  await area.type(' + "Upp');
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.equal(await page.$eval('#completion', (menu) => menu.hidden), true);
  await area.type('"');
});

test('page controls re-evaluate live', async () => {
  await addFormula('Page', 'Str(Page(), 1) + "/" + Str(Pages(), 1)');
  await waitForColumn('Page', ['1/1', '1/1', '1/1']);
  await page.$eval('#pages', (input) => { input.value = ''; });
  await page.type('#pages', '4');
  await page.$eval('#page', (input) => { input.value = ''; });
  await page.type('#page', '3');
  await waitForColumn('Page', ['3/4', '3/4', '3/4']);
});

test('pasted records replace the sample', async () => {
  await page.click('#records-loader summary');
  await page.$eval('#records-text', (area) => {
    area.value = '{"CUSTOMER": "Umbrella", "QTY": 5, "PRICE": 2.00, "COUNTRY": "ES"}\n' +
                 '{"CUSTOMER": "Hooli", "QTY": 1, "PRICE": 7.50, "COUNTRY": "US"}\n';
  });
  await page.select('#records-format', 'jsonl');
  await page.click('#load-records');
  await waitForColumn('Customer', ['UMBRELLA', 'HOOLI']);
  await waitForColumn('Line', ['11', '8.50']);
});

test('formula values come first and a refused barcode shows its error, not its hash', async () => {
  const headers = await page.$$eval('#results thead th', (cells) => cells.map((cell) => cell.textContent));
  assert.deepEqual(headers.slice(0, 3), ['#', 'Customer', 'VAR.NETO']);
  assert.equal(headers.indexOf('CUSTOMER'), headers.length - 4);  // the records' fields follow the formulas
  await addFormula('EAN', 'Barcode("12AB" + CUSTOMER, "EAN13")');
  await page.waitForFunction(() => {
    const rows = [...document.querySelectorAll('#results tr')];
    const at = [...rows[0].children].map((cell) => cell.textContent).indexOf('EAN');
    return at > 0 && rows.slice(1).every((row) => row.children[at]?.classList.contains('error'));
  }, patience);
  for (const text of await column('EAN')) {
    assert.doesNotMatch(text, /[{}]|barcodeTipo/);
    assert.match(text, /EAN-13.*digit/s);  // the error and its hint
  }
});

test('a QR Code formula is drawn in its cells and the drawing decodes', async () => {
  await addFormula('QR', 'Barcode(CUSTOMER + "-" + Str(QTY, 1), "QR")');
  const image = await page.waitForSelector('#results tbody tr:first-child td.barcode img', patience);
  await page.waitForFunction((img) => img.complete && img.naturalWidth > 0, patience, image);
  // The cell shows the symbol scaled down; the drawing itself is read at its own size.
  await image.evaluate((img) => { img.style.maxHeight = 'none'; img.style.maxWidth = 'none'; });
  const file = path.join(folder, 'qr.png');
  await image.screenshot({ path: file });
  await image.evaluate((img) => { img.style.maxHeight = ''; img.style.maxWidth = ''; });
  const decoded = execFileSync(decoder, [file, 'qr'], { encoding: 'utf8' });
  assert.equal(decoded, 'Umbrella-5');
});

test('a wide linear symbol is scaled to fit its compact cell', async () => {
  await addFormula('GS1', 'Barcode("(01)09501101530003(17)261231(10)" + Upper(CUSTOMER), "GS1-128")');
  const image = await page.waitForSelector('#results tbody tr:first-child td.barcode img[alt^="(01)"]', patience);
  await page.waitForFunction((img) => img.complete && img.naturalWidth > 0, patience, image);
  const fit = await image.evaluate((img) => {
    const own = img.getBoundingClientRect();
    const cell = img.closest('td').getBoundingClientRect();
    return { natural: img.naturalWidth, width: own.width, height: own.height, inside: own.right <= cell.right + 0.5 };
  });
  assert.ok(fit.inside, JSON.stringify(fit));
  assert.ok(fit.height <= 48 && fit.width < fit.natural, JSON.stringify(fit));
});

test('the template is saved as the file the command line reads', async () => {
  await page.click('#save-template');
  await page.waitForFunction(() => document.getElementById('template-file').textContent.startsWith('saved'), patience);
  const saved = JSON.parse(fs.readFileSync(path.join(folder, 'template.json'), 'utf8'));
  assert.equal(saved.Line, 'QTY * PRICE + 1');
  assert.equal(saved['VAR.NETO'], 'QTY * PRICE');
  const run = execFileSync(corvane, ['eval', '--template', 'template.json', '--records', 'lines.csv', '--csv'],
                           { cwd: folder, encoding: 'utf8' });
  assert.match(run, /^1,ACME,.*,22,/m);
});

test('a refresh shows the file on disk, and a save never overwrites a change made elsewhere unasked', async () => {
  const file = path.join(folder, 'template.json');
  const onDisk = { 'Customer': 'Lower(CUSTOMER)', 'Net': 'QTY * PRICE', 'VAR.RATE': '1.21' };
  fs.writeFileSync(file, JSON.stringify(onDisk, null, 2));
  await page.reload({ waitUntil: 'networkidle0' });
  assert.deepEqual(await page.$$eval('.formula-name', (inputs) => inputs.map((input) => input.value)),
                   Object.keys(onDisk));
  await waitForColumn('Customer', ['umbrella', 'hooli']);

  // Edited in the page and, meanwhile, in another program: the save is held back and both are offered.
  await addFormula('Gross', 'Round(Net * VAR.RATE, 2)');
  const unload = () => page.evaluate(() => {
    const event = new Event('beforeunload', { cancelable: true });
    window.dispatchEvent(event);
    return event.defaultPrevented;
  });
  assert.equal(await unload(), true);  // unsaved changes hold the page
  const elsewhere = { ...onDisk, 'Country': 'COUNTRY' };
  fs.writeFileSync(file, JSON.stringify(elsewhere, null, 2));
  await page.click('#save-template');
  await page.waitForSelector('#template-conflict:not([hidden])', patience);
  assert.match(await page.$eval('#conflict-text', (node) => node.textContent), /changed/);
  assert.deepEqual(JSON.parse(fs.readFileSync(file, 'utf8')), elsewhere);
  await page.click('#conflict-overwrite');
  await page.waitForFunction(() => document.getElementById('template-file').textContent.startsWith('saved'), patience);
  assert.equal(JSON.parse(fs.readFileSync(file, 'utf8')).Gross, 'Round(Net * VAR.RATE, 2)');
  assert.equal(await unload(), false);

  // Changed elsewhere again: this time the author takes the file's version.
  fs.writeFileSync(file, JSON.stringify(elsewhere, null, 2));
  await addFormula('Spare', '1');
  await page.click('#save-template');
  await page.waitForSelector('#template-conflict:not([hidden])', patience);
  await page.click('#conflict-load');
  assert.deepEqual(await page.$$eval('.formula-name', (inputs) => inputs.map((input) => input.value)),
                   Object.keys(elsewhere));
  await waitForColumn('Country', ['ES', 'US']);
});

test('screenshots for the README at 1366x768 and 1920x1080', async () => {
  // A barcode, an error, a likely mistake and the argument help on screen, so that the pictures show every part.
  await page.$eval('#records-loader', (details) => { details.open = true; });
  await page.$eval('#records-text', (area) => {
    area.value = 'CUSTOMER,QTY,PRICE,COUNTRY\nACME,2,10.50,ES\nGlobex,3,4.25,FR\nInitech,1,99.00,ES\n' +
                 'Umbrella,5,2.00,ES\nHooli,1,7.50,US\nStark,4,12.00,US\nWayne,2,30.00,FR\nTyrell,6,1.75,DE\n';
  });
  await page.select('#records-format', 'csv');
  await page.click('#load-records');
  await page.waitForFunction(() => document.getElementById('record-count').textContent === 'of 8', patience);
  await page.$eval('#records-loader', (details) => { details.open = false; });
  await addFormula('Code', 'Barcode(Upper(CUSTOMER), "QR")');
  await addFormula('Gross', 'Str(QTY * PRICE * VAR.RATE, 8, 2)');
  await addFormula('Label', 'IF(QTY = 1, "one", Str(QTY, 2))');
  await waitForColumn('Country', ['ES', 'FR', 'ES', 'ES', 'US', 'US', 'FR', 'DE']);
  await page.waitForFunction(() => document.querySelectorAll('#mistakes li.mistake').length > 0, patience);
  await page.waitForSelector('#results td.barcode img', patience);
  fs.mkdirSync(screenshots, { recursive: true });
  for (const [width, height] of [[1366, 768], [1920, 1080]]) {
    await page.setViewport({ width, height, deviceScaleFactor: 1 });
    await page.evaluate(() => window.scrollTo(0, 0));
    const row = await formulaRow('Label');
    await placeCursor(row, 'IF(QTY = 1, "one", Str(QTY, '.length);
    await page.waitForSelector('#signature:not([hidden])', patience);
    // The formulas' values are in view without scrolling: the first record's first value is on screen.
    const bottom = await page.$eval('#results tbody tr:first-child td.value', (cell) => cell.getBoundingClientRect().bottom);
    assert.ok(bottom < height, 'the first value ends at ' + bottom + ' of ' + height);
    const file = path.join(screenshots, 'workbench-' + width + '.png');
    await page.screenshot({ path: file });
    assert.ok(fs.statSync(file).size > 10000);
  }
});
