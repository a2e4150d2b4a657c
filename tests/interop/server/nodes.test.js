// Two hosts sharing rooms through a Redis server of this file (loopback, with a password):
// a room past its wait takes no newcomer from either host, a Redis out of reach is no limit
// the player hit, and a Redis down for longer than a heartbeat lives and restarted mid-match
// costs no seat while relays flow again.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { startHost, connect, nextRes, join } = require('./harness');

const REDIS = '/usr/bin/redis-server';
const PASSWORD = 'nodes-test-password';
const WAIT_SECONDS = 2;
const skip = fs.existsSync(REDIS) ? false : `no ${REDIS} (scripts/install-deps installs it)`;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

function listening(port) {
  return new Promise((resolve) => {
    const s = net.connect(port, '127.0.0.1');
    s.once('connect', () => { s.destroy(); resolve(true); });
    s.once('error', () => resolve(false));
  });
}

// The Redis server on one port for the whole file; stop and start it again on that port.
const redis = {
  port: 0,
  proc: null,
  dir: '',
  async start() {
    // Kept on disk as an operator's would be: rooms outlive a restart, heartbeats lapse.
    this.proc = spawn(REDIS, ['--port', String(this.port), '--bind', '127.0.0.1', '--dir', this.dir, '--save', '',
      '--appendonly', 'yes', '--appendfsync', 'always', '--requirepass', PASSWORD], { stdio: 'ignore' });
    const until = Date.now() + 10000;
    while (!(await listening(this.port))) {
      if (Date.now() > until) throw new Error('redis did not start');
      await sleep(20);
    }
  },
  async stop() {
    if (!this.proc) return;
    const proc = this.proc;
    this.proc = null;
    await new Promise((done) => { proc.once('exit', done); proc.kill('SIGKILL'); });
  },
};

const hosts = [];
const open = [];
before(async () => {
  if (skip) return;
  redis.dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vantrelo-nodes-redis-'));
  redis.port = await freePort();
  await redis.start();
  process.env.VANTRELO_REDIS_PASSWORD = PASSWORD;
  for (const node of ['na', 'nb']) {
    hosts.push(await startHost(['--redis-port', String(redis.port), '--node', node, '--wait-seconds', String(WAIT_SECONDS)]));
  }
});
after(async () => {
  open.forEach((s) => s.close());
  for (const h of hosts) await h.stop();
  await redis.stop();
  if (redis.dir) fs.rmSync(redis.dir, { recursive: true, force: true });
});

const client = async (host) => {
  const s = await connect(host);
  open.push(s);
  return s;
};

test('a room past its wait takes no newcomer from the other host: it gets a fresh room', { skip }, async () => {
  const [A, B] = hosts;
  const early = await join(await client(A), 'late-a', 'lobby-late');
  assert.equal(early.ack.ok, true);
  await sleep(WAIT_SECONDS * 1000 + 500);
  const late = await join(await client(B), 'late-b', 'lobby-late');
  assert.equal(late.ack.ok, true);
  assert.notEqual(late.ack.room, early.ack.room, 'seated in a room whose match is about to begin');
  assert.deepEqual(late.list.users.map((u) => u.userId), ['late-b']);
  // A room still in its wait seats a player of the other host, as always.
  const third = await join(await client(A), 'late-c', 'lobby-late');
  assert.equal(third.ack.room, late.ack.room);
});

test('Redis restarted mid-match: joins meanwhile are refused as unavailable, no seat is lost, relays flow again',
  { skip }, async () => {
    const [A, B] = hosts;
    const a = await client(A);
    const b = await client(B);
    const { ack } = await join(a, 'rs-a', 'lobby-restart');
    await join(b, 'rs-b', 'lobby-restart');
    await nextRes(a, 'join', (d) => d.users.length === 2);
    const room = ack.room;
    const departures = [];
    for (const s of [a, b]) s.on('res', (m) => { if (m.ev === 'disconnect' || m.ev === 'leave') departures.push(m); });
    a.emit('sendToRoom', { room, ev: 'Before', data: { n: 0 } });
    await nextRes(b, 'Before');

    await redis.stop();
    const refused = await (await client(A)).timeout(5000).emitWithAck('join', {
      userId: 'rs-c', lobbyId: 'lobby-restart', maxp: 2, token: 'token-rs-c',
    });
    assert.deepEqual(refused, { ok: false, error: 'service unavailable' });
    await sleep(3500);  // longer than a heartbeat lives

    await redis.start();
    // Each host finds its link gone and subscribes again by itself; until then relays are lost.
    let heard = false;
    for (let n = 1; n <= 60 && !heard; n++) {
      a.emit('sendToRoom', { room, ev: 'After', data: { n } });
      heard = await nextRes(b, 'After', () => true, 250).then(() => true, () => false);
    }
    assert.ok(heard, 'no relay from host A reached host B after the restart');
    b.emit('sendToRoom', { room, ev: 'Back', data: {} });
    await nextRes(a, 'Back', () => true, 3000);
    // Past the time a node without heartbeat is taken for dead, both seats are still there.
    await sleep(5000);
    assert.deepEqual(departures, []);
    a.emit('sendToRoom', { room, ev: 'Later', data: {} });
    await nextRes(b, 'Later', () => true, 3000);
  });
