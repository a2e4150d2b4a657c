// Player binding: "associateUserId" needs the player's token; notices reach bound connections only.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startHost, connect, nextRes, nothing } = require('./harness');

let host;
before(async () => { host = await startHost(); });
after(async () => { await host.stop(); });

async function notify(userId, status) {
  const res = await fetch(`${host.url}/notify?userId=${userId}&status=${status}`);
  return Number(await res.text());
}

test('approved_notify reaches every connection bound with the right token, and nobody else', async () => {
  const phone = await connect(host);
  const tablet = await connect(host);
  const spy = await connect(host);
  assert.deepEqual(await phone.emitWithAck('associateUserId', { userId: 'payer', token: 'token-payer' }), { ok: true });
  assert.deepEqual(await tablet.emitWithAck('associateUserId', { userId: 'payer', token: 'token-payer' }), { ok: true });
  for (const token of ['token-spy', undefined]) {
    assert.deepEqual(await spy.emitWithAck('associateUserId', { userId: 'payer', token }), { ok: false, error: 'bad token' });
  }
  assert.equal(await notify('payer', 'SUCCESS'), 2);
  for (const s of [phone, tablet]) {
    const d = await nextRes(s, 'approved_notify');
    assert.deepEqual(d, { transaction: { paymentStatus: 'SUCCESS' } });
  }
  await nothing(spy, 'res');
  assert.equal(spy.connected, true);

  // A closed connection is unbound.
  tablet.close();
  await new Promise((r) => setTimeout(r, 100));
  assert.equal(await notify('payer', 'FAILED'), 1);
  assert.equal((await nextRes(phone, 'approved_notify')).transaction.paymentStatus, 'FAILED');
  phone.close();
  spy.close();
});

test('rebinding moves the connection to the new player', async () => {
  const s = await connect(host);
  await s.emitWithAck('associateUserId', { userId: 'first', token: 'token-first' });
  await s.emitWithAck('associateUserId', { userId: 'second', token: 'token-second' });
  assert.equal(await notify('first', 'SUCCESS'), 0);
  assert.equal(await notify('second', 'SUCCESS'), 1);
  s.close();
});

test('repeated refused tokens cost the connection', async () => {
  const s = await connect(host);
  const gone = new Promise((r) => s.once('disconnect', r));
  for (let i = 0; i < 5; i++) s.emit('associateUserId', { userId: 'victim', token: `guess-${i}` });
  assert.equal(await gone, 'io server disconnect');
});
