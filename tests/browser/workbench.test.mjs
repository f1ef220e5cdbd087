// The workbench page in a real browser: the system's headless Chromium, driven by puppeteer-core, against
// `corvane serve` started on a free loopback port in a temporary folder. Writes the README's screenshot.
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
const screenshot = process.env.WORKBENCH_SCREENSHOT || path.join(root, 'docs/images/workbench.png');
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

test('a likely mistake is shown for the formula under the cursor', async () => {
  await addFormula('Plural', 'IF(QTY = 1, "one", "many")');
  await page.waitForFunction(() => [...document.querySelectorAll('#mistakes li.mistake')]
    .some((item) => item.textContent.includes('==')), patience);
  const plan = await page.$eval('#explain-plan', (node) => node.textContent);
  assert.match(plan, /plan/i);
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

test('a QR Code formula is drawn in its cells and the drawing decodes', async () => {
  await addFormula('QR', 'Barcode(CUSTOMER + "-" + Str(QTY, 1), "QR")');
  const image = await page.waitForSelector('#results tbody tr:first-child td.barcode img', patience);
  await page.waitForFunction((img) => img.complete && img.naturalWidth > 0, patience, image);
  const file = path.join(folder, 'qr.png');
  await image.screenshot({ path: file });
  const decoded = execFileSync(decoder, [file, 'qr'], { encoding: 'utf8' });
  assert.equal(decoded, 'Umbrella-5');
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

test('screenshot for the README', async () => {
  // The formula with the likely mistake under the cursor, so that the picture shows every panel at work.
  const areas = await page.$$('.formula-text');
  await areas[areas.length - 3].click();
  await page.waitForFunction(() => document.querySelectorAll('#mistakes li.mistake').length > 0, patience);
  fs.mkdirSync(path.dirname(screenshot), { recursive: true });
  await page.screenshot({ path: screenshot, fullPage: true });
  assert.ok(fs.statSync(screenshot).size > 10000);
});
