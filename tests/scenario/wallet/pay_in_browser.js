// Opens a sandbox gateway page in headless chromium and pays on it as a player would: the Pay
// button pressed, then the page gone back to and Pay pressed again. Prints one line per step;
// "skip: <why>" when no browser can run here. Arguments: the page's address, a fresh profile folder.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');

const [address, profile] = process.argv.slice(2);
let browser = null;
let ending = false;
// Ends the browser we started (by its own handle: a polite stop, then a hard one), then this script.
const done = (code, line) => {
  if (ending) return;
  ending = true;
  console.log(line);
  if (!browser || browser.exitCode !== null) process.exit(code);
  browser.removeAllListeners('exit');
  browser.on('exit', () => process.exit(code));
  browser.kill('SIGTERM');
  setTimeout(() => { browser.kill('SIGKILL'); process.exit(code); }, 5000).unref();
};
setTimeout(() => done(1, 'error: timed out'), 90000).unref();

let WebSocket;
try {
  WebSocket = require('ws');
} catch (e) {
  done(0, 'skip: the npm package ws is not installed (scripts/install-npm)');
}
const binary = ['/usr/bin/chromium', '/usr/bin/chromium-browser'].find((p) => fs.existsSync(p));
if (!binary) done(0, 'skip: chromium is not installed (scripts/install-deps)');

const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile, '--remote-debugging-port=0',
              'about:blank'];
// The browser refuses to run as root with its sandbox on.
if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
browser = spawn(binary, args, { stdio: ['ignore', 'ignore', 'pipe'] });
let stderr = '';
browser.stderr.on('data', (d) => { stderr += d; });
browser.on('exit', (code) => done(0, 'skip: chromium could not run (exit ' + code + '): ' + stderr.split('\n').slice(-3).join(' ')));

function getJson(url) {
  return new Promise((resolve, reject) => {
    http.get(url, (res) => {
      let body = '';
      res.on('data', (d) => { body += d; });
      res.on('end', () => { try { resolve(JSON.parse(body)); } catch (e) { reject(e); } });
    }).on('error', reject);
  });
}

async function devToolsPort() {
  const file = path.join(profile, 'DevToolsActivePort');
  for (let i = 0; i < 300; ++i) {
    if (fs.existsSync(file)) {
      const lines = fs.readFileSync(file, 'utf8').split('\n');
      if (lines[0]) return lines[0].trim();
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('no debugging port');
}

(async () => {
  const port = await devToolsPort();
  let pages = [];
  for (let i = 0; i < 50 && !pages.length; ++i) {
    pages = (await getJson('http://127.0.0.1:' + port + '/json/list')).filter((t) => t.type === 'page');
    if (!pages.length) await new Promise((r) => setTimeout(r, 100));
  }
  if (!pages.length) throw new Error('no page target');
  const ws = new WebSocket(pages[0].webSocketDebuggerUrl);
  await new Promise((resolve, reject) => { ws.on('open', resolve); ws.on('error', reject); });
  let next = 0;
  const waiting = new Map();
  const loads = [];
  ws.on('message', (raw) => {
    const m = JSON.parse(raw);
    if (m.id !== undefined && waiting.has(m.id)) {
      waiting.get(m.id)(m);
      waiting.delete(m.id);
    } else if (m.method === 'Page.loadEventFired') {
      loads.splice(0).forEach((r) => r());
    }
  });
  const send = (method, params = {}) => new Promise((resolve) => {
    const id = ++next;
    waiting.set(id, resolve);
    ws.send(JSON.stringify({ id, method, params }));
  });
  const loaded = () => new Promise((resolve) => loads.push(resolve));
  const evaluate = async (expression) => {
    const r = await send('Runtime.evaluate', { expression, returnByValue: true });
    return r.result && r.result.result ? r.result.result.value : undefined;
  };
  await send('Page.enable');
  let load = loaded();
  await send('Page.navigate', { url: address });
  await load;
  console.log('page: ' + await evaluate('document.querySelector("h1").textContent'));
  const pay = 'document.querySelector(\'form[action$="/pay"] button\')';
  if (!await evaluate('!!' + pay)) done(1, 'error: the page has no Pay button');
  load = loaded();
  await evaluate(pay + '.click()');
  await load;
  console.log('after pay: ' + await evaluate('document.querySelector("h1").textContent'));
  // Back to the order's page and Pay once more, as an impatient player does.
  load = loaded();
  await evaluate('history.back()');
  await load;
  if (await evaluate('!!' + pay)) {
    load = loaded();
    await evaluate(pay + '.click()');
    await load;
  }
  console.log('after second pay: ' + await evaluate('document.querySelector("h1").textContent'));
  load = loaded();
  await send('Page.reload');
  await load;
  done(0, 'paid: ' + await evaluate('document.querySelector("h1").textContent'));
})().catch((e) => done(1, 'error: ' + e.message));
