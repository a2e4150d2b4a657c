// Heartbeat with short settings: a live client stays, a silent one is dropped and announced.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { Manager } = require('socket.io-client');
const { startHost, connect, next, nextRes, join } = require('./harness');

const INTERVAL = 150;
const TIMEOUT = 150;
let host;
before(async () => { host = await startHost(['--ping-interval', `${INTERVAL}`, '--ping-timeout', `${TIMEOUT}`]); });
after(async () => { await host.stop(); });

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

test('the open packet carries our ping settings and a live client outlasts many pings', async () => {
  const manager = new Manager(host.url, { path: '/mgpio/', transports: ['websocket'], reconnection: false, autoConnect: false });
  manager.open();
  const handshake = await new Promise((r) => manager.engine.once('handshake', r));
  assert.equal(handshake.pingInterval, INTERVAL);
  assert.equal(handshake.pingTimeout, TIMEOUT);
  assert.deepEqual(handshake.upgrades, []);
  assert.equal(handshake.maxPayload, 1000000);
  assert.ok(handshake.sid);
  const a = manager.socket('/');
  a.connect();
  await new Promise((r) => a.once('connect', r));
  assert.notEqual(a.id, handshake.sid, 'the socket id is not the session id');
  let pings = 0;
  manager.engine.on('ping', () => pings++);
  await sleep(6 * (INTERVAL + TIMEOUT));
  assert.ok(pings >= 4, `only ${pings} pings`);
  assert.equal(a.connected, true);
  a.close();
});

test('a client that stops answering pings is closed and its room is told', async () => {
  const a = await connect(host);
  const silent = await connect(host);
  const { ack } = await join(a, 'hb-a', 'lobby-hb');
  await join(silent, 'hb-s', 'lobby-hb');
  // Swallow our pongs: the link looks dead to the server.
  const engine = silent.io.engine;
  const send = engine._sendPacket.bind(engine);
  engine._sendPacket = (type, ...rest) => (type === 'pong' ? undefined : send(type, ...rest));
  const started = Date.now();
  const reason = await next(silent, 'disconnect', () => true, 10 * (INTERVAL + TIMEOUT));
  assert.equal(reason, 'transport close');
  assert.ok(Date.now() - started >= TIMEOUT, 'closed before the time-out ran out');
  const d = await nextRes(a, 'disconnect');
  assert.equal(d.room, ack.room);
  assert.equal(d.userId, 'hb-s');
  assert.equal(a.connected, true);
  a.close();
});
