// A participant's whole exam in headless Chromium on the sample page, through lighttpd and the
// site exam server simulator: wrong and right login, a subject that makes the page wait once,
// answers, a reload in the middle, the finish and the result table. Every reply of the flow runs
// in the page without a script error.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

const SITE_NAME = 'TUK SMA Negeri 1 Contoh & Mitra';
const run = h.useSiteAndBrowser();

async function choose(page, question, option) {
  await page.click(`#jtwnav button[data-q="${question}"]`);
  await page.click(`#jtwsoal .jtwopt[data-opt="${option}"]`);
  await page.waitForSelector(`#jtwsoal .jtwopt.chosen[data-opt="${option}"]`);
  await page.waitForFunction(() => /Jawaban tersimpan/.test(document.querySelector('#jtwsavestt').textContent));
}

function lastSave(record) {
  return record.filter((r) => r.req === 'C6');
}

test('a whole exam: login, a wait, answers, a reload, finish and result', { timeout: 120000 }, async (t) => {
  const { page, errors, replies } = await h.openPage(run.browser);
  page.setDefaultTimeout(15000);

  await t.test('the root page names the site and shows the login form', async () => {
    await page.goto(run.site.base + '/');
    await page.waitForFunction((name) => document.title.includes(name), SITE_NAME);
    assert.match(await page.textContent('#virtui_title'), /Ovela Pelaksana\s*TUK SMA Negeri 1 Contoh & Mitra/);
    await page.waitForSelector('#ajxform input[name=id_login]');
    assert.ok(await page.isVisible('#btn_login'));
    await page.screenshot({ path: h.screenshotPath('login.png') });
  });

  await t.test('a wrong validation code shows the 2004 dialog and keeps what was typed', async () => {
    await page.fill('input[name=id_login]', 'P0001');
    await page.fill('input[name=kvalid]', 'SALAH9');
    await page.click('#btn_login');
    const dialog = page.locator('.jtwdialog');
    await dialog.waitFor();
    assert.equal((await dialog.textContent()).includes('[2004] ID Ujian atau Kode Validasi yang Anda masukkan salah'), true);
    await page.click('.jtwdialog button.jtwdialog-ok');
    await dialog.waitFor({ state: 'detached' });
    assert.equal(await page.inputValue('input[name=id_login]'), 'P0001');
    assert.equal(await page.inputValue('input[name=kvalid]'), 'SALAH9');
  });

  await t.test('the right code shows the participant and the subject list', async () => {
    await page.fill('input[name=kvalid]', 'ABC123');
    await page.press('input[name=kvalid]', 'Enter');  // the form's button posts it, not the browser
    await page.waitForSelector('#mpltd0');
    assert.equal(await page.isVisible('#jtwlogin'), false);
    assert.match(await page.textContent('#jtwpeserta'), /Budi Santoso/);
    assert.deepEqual(await page.locator('#jtwmpltable td').allTextContents(),
                     ['Matematika', 'Ilmu Pengetahuan Alam', 'Bahasa Indonesia']);
  });

  await t.test('the exam starts after the ticket and one "wait"', async () => {
    await run.site.sim.fault('mod=C5&kind=word&word=wait&count=1');
    await page.click('#mpltd0');
    assert.equal(await page.getAttribute('#btn_mulai', 'tag'), '0');
    await page.click('#btn_mulai');
    await page.waitForFunction(() => /Autentikasi pusat #2/.test(document.querySelector('#mplstt').textContent),
                               null, { timeout: 15000 });
    await page.waitForSelector('#jtwsoal .jtwopt', { timeout: 15000 });
    assert.equal(await page.textContent('#jtwexamnama'), 'Matematika');
    assert.match(await page.textContent('#jtwsoal'), /Berapakah 12 \+ 30\?/);
    const c5 = (await run.site.sim.record()).filter((r) => r.req === 'C5');
    assert.deepEqual(c5.map((r) => r.fault), ['word', null]);
    const left = await h.secondsLeft(page);
    assert.ok(left > 5300 && left <= 5400, `count-down starts from the exam's length, shows ${left}`);
  });

  await t.test('answers are saved as they are chosen', async () => {
    await choose(page, 'q1', 'x2');
    await choose(page, 'q2', 'x2');
    await choose(page, 'q2', 'x1');  // changed mind
    await page.click('#jtwnav button[data-q="q1"]');
    await page.screenshot({ path: h.screenshotPath('question.png') });
    const saves = (await run.site.sim.record()).filter((r) => r.req === 'C6');
    assert.equal(saves.length, 0, 'nothing reaches the site exam server before the finish');
  });

  await t.test('a reload brings the exam back with its answers and the time left', async () => {
    const before = await h.secondsLeft(page);
    await page.reload();
    await page.waitForSelector('#jtwsoal .jtwopt');
    assert.deepEqual(await page.locator('#jtwnav button.answered').evaluateAll((b) => b.map((x) => x.dataset.q)),
                     ['q1', 'q2']);
    await page.click('#jtwnav button[data-q="q2"]');
    assert.equal(await page.getAttribute('#jtwsoal .jtwopt.chosen', 'data-opt'), 'x1');
    const after = await h.secondsLeft(page);
    // Page and server count whole seconds from different starting points: one second either way.
    assert.ok(after <= before + 1 && after > before - 30, `time left goes on: ${before} before, ${after} after`);
  });

  await t.test('finishing shows the result table and posts the result once', async () => {
    await choose(page, 'q3', 'x1');
    await choose(page, 'q6', 'x2');
    await page.click('#jtwfinish');
    const confirm = page.locator('.jtwdialog');
    assert.match(await confirm.textContent(), /1 soal belum dijawab/);
    await page.click('.jtwdialog button.jtwdialog-ya');
    await page.waitForSelector('#jtwfin table');
    const table = await page.textContent('#jtwfin');
    assert.match(table, /Nilai ujian Anda adalah 60,00 dari nilai maksimal 100/);
    const rows = await page.locator('#jtwfin tr').allTextContents();
    assert.deepEqual(rows.slice(1), [
      '- PedagogikBenar: 1Salah: 0Esai: 0',
      '- ProfesionalBenar: 1Salah: 1Esai: 0',
      '- SosialJawab: 1Tidak: 0Esai: 0',
      '- KepribadianJawab: 0Tidak: 1Esai: 0',
    ]);
    assert.match(await page.textContent('#jtwfinbottom'), /Selamat, Anda telah menyelesaikan ujian online dengan Ovela Dorvik/);
    await page.screenshot({ path: h.screenshotPath('result.png') });

    const posts = lastSave(await run.site.sim.record());
    assert.equal(posts.length, 1, 'the result arrives once');
    assert.equal(posts[0].res, '1,1,0,2,1,0,1,1,0,1,0,0');
    assert.equal(posts[0].tokenOk, true);
    const hits = Object.fromEntries(['1', '2', '3', '4', '5', '6'].map((q) => [q, posts[0].payload[q].hit]));
    assert.deepEqual(hits, { 1: 1, 2: 1, 3: 2, 4: 0, 5: 0, 6: 3 });
    assert.equal(posts[0].payload.prefix.fin, 1);
  });

  await t.test('closing the result marks the subject done; logout shows the login form', async () => {
    await page.click('#jtwfinbottom button');
    await page.waitForSelector('#mpltd0.done');
    assert.equal(await page.isVisible('#wnd_fin'), false);
    assert.equal(await page.isVisible('#jtwujian'), false);
    await page.click('#virtui_logout');
    await page.waitForSelector('#ajxform input[name=id_login]');
    assert.equal(await page.isVisible('#jtwmpllist'), false);
  });

  await t.test('every reply ran in the page without a script error', async () => {
    assert.deepEqual(errors, []);
    const mods = replies.map((r) => /[?&]mod=([a-z]+)/.exec(r.url)[1]);
    for (const mod of ['ident', 'login', 'exam', 'save', 'logout']) assert.ok(mods.includes(mod), `a ${mod} reply ran`);
    assert.deepEqual(replies.filter((r) => r.status !== 200), []);
  });
});
