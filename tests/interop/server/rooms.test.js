// Connect, seating of two-seat rooms, gameStart, leave and disconnect announcements, acks.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startHost, connect, nextRes, join, joinRequest, nothing } = require('./harness');

let host;
const open = [];
const client = async (opts) => {
  const s = await connect(host, opts);
  open.push(s);
  return s;
};
before(async () => { host = await startHost(['--wait-seconds', '40']); });
after(async () => {
  open.forEach((s) => s.close());
  await host.stop();
});

test('each connection gets its own socket id', async () => {
  const a = await client();
  const b = await client();
  assert.ok(a.id && b.id);
  assert.notEqual(a.id, b.id);
});

test('two players share a two-seat room, listed in arrival order with every field', async () => {
  const a = await client();
  const b = await client();
  const first = await join(a, 'ua', 'lobby-seat');
  assert.equal(first.ack.ok, true);
  assert.equal(first.list.roomName, first.ack.room);
  assert.equal(first.list.users.length, 1);

  const second = await join(b, 'ub', 'lobby-seat');
  assert.equal(second.list.roomName, first.list.roomName);
  const toA = await nextRes(a, 'join', (d) => d.users.length === 2);
  for (const list of [second.list, toA]) {
    assert.deepEqual(list.users.map((u) => u.userId), ['ua', 'ub']);
    const expected = joinRequest('ub', 'lobby-seat');
    const u = list.users[1];
    for (const key of ['userId', 'name', 'lobbyId', 'balance', 'avtar', 'PPicture']) assert.equal(u[key], expected[key], key);
    assert.equal(u.maxp, 2);
    assert.equal(typeof u.waitingTime, 'number');
    assert.ok(u.waitingTime > 30 && u.waitingTime <= 40, `waitingTime ${u.waitingTime}`);
    assert.ok(!('token' in u), 'a token must never reach the other players');
  }
  // A full room is closed: the third player opens a new one.
  const c = await client();
  const third = await join(c, 'uc', 'lobby-seat');
  assert.notEqual(third.list.roomName, first.list.roomName);
  assert.deepEqual(third.list.users.map((u) => u.userId), ['uc']);
});

test('rooms are per lobby and size', async () => {
  const a = await client();
  const b = await client();
  const c = await client();
  const ra = await join(a, 'pa', 'lobby-x', 2);
  const rb = await join(b, 'pb', 'lobby-y', 2);
  const rc = await join(c, 'pc', 'lobby-x', 4);
  assert.equal(new Set([ra.ack.room, rb.ack.room, rc.ack.room]).size, 3);
});

test('a repeated join answers the same room without a second seat', async () => {
  const a = await client();
  const one = await join(a, 'rep', 'lobby-rep');
  const again = await join(a, 'rep', 'lobby-rep');
  assert.equal(again.ack.room, one.ack.room);
  assert.deepEqual(again.list.users.map((u) => u.userId), ['rep']);
});

test('gameStart answers the room with its users and closes it to newcomers', async () => {
  const a = await client();
  const b = await client();
  const { ack } = await join(a, 'ga', 'lobby-gs', 3);
  await join(b, 'gb', 'lobby-gs', 3);
  const ok = await a.emitWithAck('gameStart', { room: ack.room, lobbyId: 'lobby-gs', userId: 'ga' });
  assert.equal(ok.ok, true);
  for (const s of [a, b]) {
    const d = await nextRes(s, 'gameStart');
    assert.equal(d.room, ack.room);
    assert.equal(d.lobbyId, 'lobby-gs');
    assert.equal(d.userId, 'ga');
    assert.deepEqual(d.users.map((u) => u.userId), ['ga', 'gb']);
  }
  const c = await client();
  const late = await join(c, 'gc', 'lobby-gs', 3);
  assert.notEqual(late.ack.room, ack.room);
  // Only a member may start a room.
  const refused = await c.emitWithAck('gameStart', { room: ack.room, lobbyId: 'lobby-gs', userId: 'gc' });
  assert.equal(refused.ok, false);
});

test('leave tells the others with the remaining users; an empty room name leaves too', async () => {
  const a = await client();
  const b = await client();
  const c = await client();
  const { ack } = await join(a, 'la', 'lobby-leave', 3);
  await join(b, 'lb', 'lobby-leave', 3);
  await join(c, 'lc', 'lobby-leave', 3);
  assert.equal((await b.emitWithAck('leave', { room: ack.room })).ok, true);
  for (const s of [a, c]) {
    const d = await nextRes(s, 'leave');
    assert.equal(d.room, ack.room);
    assert.equal(d.userId, 'lb');
    assert.deepEqual(d.users.map((u) => u.userId), ['la', 'lc']);
  }
  await nothing(b, 'res', (m) => m.ev === 'leave');
  assert.equal((await c.emitWithAck('leave', { room: '' })).ok, true);
  const d = await nextRes(a, 'leave');
  assert.equal(d.userId, 'lc');
  assert.deepEqual(d.users.map((u) => u.userId), ['la']);
  // The one who left can no longer relay into the room.
  assert.equal((await b.emitWithAck('sendToRoom', { room: ack.room, ev: 'X', data: {} })).ok, false);
});

test('an emptied room is dropped: the next player starts a fresh one', async () => {
  const a = await client();
  const { ack } = await join(a, 'da', 'lobby-drop');
  await a.emitWithAck('leave', { room: ack.room });
  const b = await client();
  const next = await join(b, 'db', 'lobby-drop');
  assert.notEqual(next.ack.room, ack.room);
});

test('a dropped connection is announced as disconnect', async () => {
  const a = await client();
  const b = await client();
  const { ack } = await join(a, 'xa', 'lobby-drop-conn');
  await join(b, 'xb', 'lobby-drop-conn');
  b.close();
  const d = await nextRes(a, 'disconnect');
  assert.equal(d.room, ack.room);
  assert.equal(d.userId, 'xb');
  assert.deepEqual(d.users.map((u) => u.userId), ['xa']);
});

test('a join with a wrong or missing token seats nobody and keeps the connection', async () => {
  const a = await client();
  const watcher = await client();
  await join(watcher, 'tw', 'lobby-token');
  for (const token of ['token-someone-else', '', undefined]) {
    const ack = await a.emitWithAck('join', joinRequest('tv', 'lobby-token', 2, { token }));
    assert.deepEqual(ack, { ok: false, error: 'bad token' });
  }
  await nothing(watcher, 'res', (m) => m.ev === 'join');
  assert.equal(a.connected, true);
  // The same connection may still join with the right token.
  const ok = await join(a, 'tv', 'lobby-token');
  assert.deepEqual(ok.list.users.map((u) => u.userId), ['tw', 'tv']);
});

test('malformed join requests are refused', async () => {
  const a = await client();
  const cases = [
    joinRequest('m1', 'lobby-bad', '2'),
    joinRequest('m1', 'lobby-bad', 0),
    joinRequest('m1', 'lobby-bad', 11),
    joinRequest('m1', '', 2),
    { ...joinRequest('m1', 'lobby-bad'), userId: 5 },
    { ...joinRequest('m1', 'lobby-bad'), name: { nested: true } },
  ];
  for (const req of cases) {
    const ack = await a.emitWithAck('join', req);
    assert.equal(ack.ok, false, JSON.stringify(req));
  }
  assert.equal(a.connected, true);
});

test('acks answer every event, unknown ones included; events without acks work too', async () => {
  const a = await client();
  assert.deepEqual(await a.emitWithAck('noSuchEvent', {}), { ok: false, error: 'unknown event' });
  assert.deepEqual(await a.emitWithAck('leave', { room: '' }), { ok: true });
  // Without an ack id the join still seats the player.
  a.emit('join', joinRequest('na', 'lobby-noack'));
  const d = await nextRes(a, 'join');
  assert.deepEqual(d.users.map((u) => u.userId), ['na']);
});
