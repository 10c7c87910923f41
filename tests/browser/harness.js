// What the browser tests share: a private copy of the staged tree served by lighttpd on a free
// loopback port against the site exam server simulator, and headless Chromium driving the page.
'use strict';

const { spawn, execFileSync } = require('node:child_process');
const { before, after } = require('node:test');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');

const buildDir = process.env.OVL_BUILD_DIR;
const stageDir = process.env.OVL_STAGE_DIR || (buildDir && path.join(buildDir, 'stage'));
const outputDir = process.env.OVL_OUTPUT_DIR || path.join(process.cwd(), 'browser-output');
const SKIP = 77;  // ctest's SKIP_RETURN_CODE for these tests

// The Chromium flags these machines need; playwright adds its own on top.
const chromiumArgs = ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
                      '--disable-component-update', '--no-first-run'];

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function portOpen(port) {
  return new Promise((resolve) => {
    const socket = net.connect({ port, host: '127.0.0.1' });
    socket.once('connect', () => { socket.destroy(); resolve(true); });
    socket.once('error', () => resolve(false));
  });
}

// Every server this process starts; whatever way the process ends, none outlives it.
const children = new Set();
const trees = new Set();
process.on('exit', () => {
  for (const child of children) if (child.exitCode === null) child.kill('SIGKILL');
  for (const tree of trees) fs.rmSync(tree, { recursive: true, force: true });
});
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => process.exit(1));

function track(child) {
  children.add(child);
  child.once('exit', () => children.delete(child));
  return child;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function waitForPort(port, child, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (child.exitCode !== null) return false;
    if (await portOpen(port)) return true;
    await sleep(50);
  }
  return false;
}

// Starts sitesim on a free port (it picks one itself and prints it).
function startSitesim(extraArgs, logFile) {
  const program = path.join(buildDir, 'tools/sitesim/sitesim');
  const child = track(spawn(program, ['--port', '0', '--log', ...extraArgs], { stdio: ['ignore', 'pipe', 'pipe'] }));
  const log = fs.createWriteStream(logFile);
  child.stderr.pipe(log);
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('sitesim did not start')), 10000);
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /listening on [^:\s]+:(\d+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve({ child, port: Number(m[1]) });
      }
    });
    child.once('exit', (code) => reject(new Error(`sitesim ended with ${code}`)));
  });
}

function stopChild(child) {
  if (!child || child.exitCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    child.once('exit', resolve);
    child.kill('SIGTERM');
    setTimeout(() => { if (child.exitCode === null) child.kill('SIGKILL'); }, 3000).unref();
  });
}

async function httpText(port, method, target) {
  const response = await fetch(`http://127.0.0.1:${port}${target}`, { method });
  return { status: response.status, body: await response.text() };
}

// The staged tree copied to a temporary folder, sitesim, and lighttpd serving the copy.
// Returns { base, sim: { fault(query), record() }, tree, stop() }.
async function startSite({ simArgs = [] } = {}) {
  if (!buildDir || !fs.existsSync(path.join(stageDir, 'jtweb/resdata.bin'))) {
    throw new Error('OVL_BUILD_DIR must name a build folder with a staged tree (build first)');
  }
  const tree = fs.mkdtempSync(path.join(os.tmpdir(), 'ovlbrowser-'));
  trees.add(tree);
  fs.cpSync(stageDir, tree, { recursive: true, verbatimSymlinks: true });
  const webRoot = path.join(tree, 'jtweb');
  const sim = await startSitesim(simArgs, path.join(webRoot, 'logs/sitesim.log'));
  let lighttpd = null;
  let port = 0;
  // Another process may take the free port before lighttpd binds it: then try another one.
  for (let attempt = 0; attempt < 3 && !lighttpd; attempt++) {
    port = await freePort();
    execFileSync(path.join(buildDir, 'tools/demo-setup/demo-setup'),
                 ['--tree', tree, '--server', `127.0.0.1:${sim.port}`, '--port', String(port)], { stdio: 'inherit' });
    const config = path.join(webRoot, 'tmp/jtsignal/srv.conf');
    const log = fs.openSync(path.join(webRoot, 'logs/lighttpd-run.log'), 'a');
    const child = track(spawn(path.join(webRoot, 'win32/lighttpd-jtweb.exe'), ['-D', '-f', config],
                              { cwd: path.join(webRoot, 'win32'), stdio: ['ignore', log, log] }));
    fs.closeSync(log);
    if (await waitForPort(port, child, 10000)) lighttpd = child;
    else await stopChild(child);
  }
  if (!lighttpd) {
    await stopChild(sim.child);
    throw new Error('lighttpd did not start: ' + fs.readFileSync(path.join(webRoot, 'logs/lighttpd-run.log'), 'utf8'));
  }
  return {
    base: `http://127.0.0.1:${port}`,
    tree,
    sim: {
      fault: async (query) => {
        const r = await httpText(sim.port, 'POST', '/_sim/fault?' + query);
        if (r.status !== 200) throw new Error(`sitesim refused the fault ${query}: ${r.body}`);
      },
      record: async () => JSON.parse((await httpText(sim.port, 'GET', '/_sim/record')).body),
    },
    async stop() {
      await stopChild(lighttpd);
      await stopChild(sim.child);
      fs.rmSync(tree, { recursive: true, force: true });
      trees.delete(tree);
    },
  };
}

function chromiumPath() {
  const candidates = [process.env.OVL_CHROMIUM, '/usr/lib/chromium/chromium', '/usr/bin/chromium'];
  return candidates.find((p) => p && fs.existsSync(p));
}

// Headless Chromium; playwright gives every launch a fresh temporary profile folder. Where the
// browser cannot start, the test is skipped with the reason (exit code 77), since nothing of the
// page can be checked then; any other launch error fails the test.
async function launchBrowser() {
  let chromium;
  try {
    ({ chromium } = require('playwright-core'));
  } catch (e) {
    throw new Error('playwright-core is not installed: tests/browser/install.sh installs it (' + e.message + ')');
  }
  const executablePath = chromiumPath();
  if (!executablePath) {
    console.log('SKIP: Chromium is not installed (scripts/setup.sh installs the chromium package)');
    process.exit(SKIP);
  }
  try {
    return await chromium.launch({ executablePath, headless: true, args: chromiumArgs, timeout: 30000 });
  } catch (e) {
    if (!/Failed to launch|has been closed|exited|ENOENT|EACCES|Timeout/i.test(e.message)) throw e;
    console.log('SKIP: Chromium cannot start on this machine: ' + e.message.split('\n').slice(0, 3).join(' | '));
    process.exit(SKIP);
  }
}

// A page in a fresh context (no cookies) that collects every script error: uncaught exceptions
// and console errors. Failed loads of question media are left out: the media relay is another
// program, and a missing picture is not a fault of the page script.
async function openPage(browser) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 760 } });
  const page = await context.newPage();
  const errors = [];
  const replies = [];
  page.on('pageerror', (e) => errors.push('uncaught: ' + e.message));
  page.on('console', (m) => {
    if (m.type() !== 'error' && !(m.type() === 'warning' && m.text().startsWith('jtw:'))) return;
    const where = (m.location() && m.location().url) || '';
    if (m.text().startsWith('Failed to load resource') && /\/resource\//.test(where)) return;
    errors.push(`console ${m.type()}: ${m.text()} ${where}`);
  });
  page.on('response', (r) => {
    if (/[?&]mod=/.test(r.url())) replies.push({ url: r.url(), status: r.status() });
  });
  return { context, page, errors, replies };
}

// For a spec file: the browser and the site start before its tests and stop after them. The
// returned object's `browser` and `site` are set once both have started.
function useSiteAndBrowser(siteOptions) {
  const shared = { browser: null, site: null };
  before(async () => {
    shared.browser = await launchBrowser();  // first: it may skip the test
    shared.site = await startSite(siteOptions);
  });
  after(async () => {
    if (shared.browser) await shared.browser.close();
    if (shared.site) await shared.site.stop();
  });
  return shared;
}

// Opens the site's page and posts the login form with a participant's login and code.
async function login(page, base, id, code) {
  await page.goto(base + '/');
  await page.waitForSelector('#ajxform input[name=id_login]');
  await page.fill('input[name=id_login]', id);
  await page.fill('input[name=kvalid]', code);
  await page.click('#btn_login');
}

function screenshotPath(name) {
  fs.mkdirSync(outputDir, { recursive: true });
  return path.join(outputDir, name);
}

// Seconds shown by the exam's count-down ("Sisa waktu h:mm:ss").
async function secondsLeft(page) {
  const text = await page.textContent('#jtwtimer');
  const m = /(\d+):(\d\d):(\d\d)/.exec(text || '');
  if (!m) throw new Error('no count-down on the page: ' + text);
  return Number(m[1]) * 3600 + Number(m[2]) * 60 + Number(m[3]);
}

module.exports = { useSiteAndBrowser, openPage, login, screenshotPath, secondsLeft, outputDir };
