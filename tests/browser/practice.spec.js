// The sample page on a "lunmar" site in headless Chromium: a practice taken from the practice file
// and its unscored result, and an auto-saved exam offered at login and resumed with its answers.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

const run = h.useSiteAndBrowser({ simArgs: ['--platform', 'lunmar'] });

async function choose(page, question, option) {
  await page.click(`#jtwnav button[data-q="${question}"]`);
  await page.click(`#jtwsoal .jtwopt[data-opt="${option}"]`);
  await page.waitForFunction(() => /Jawaban tersimpan/.test(document.querySelector('#jtwsavestt').textContent));
}

test('a practice runs from the practice file and shows an unscored result', { timeout: 60000 }, async () => {
  const { page, errors } = await h.openPage(run.browser);
  page.setDefaultTimeout(15000);
  await h.login(page, run.site.base, 'P0001', 'ABC123');
  await page.waitForSelector('#mpltd0');
  // On this platform the identity step hides tool button 18 and narrows the toolbar by 35 pixels.
  assert.equal(await page.isVisible('#virtui_btn18'), false);
  assert.equal(await page.$eval('#virtui_toolbar', (e) => e.getBoundingClientRect().width), 35);

  await page.click('#btn_latihan');
  await page.waitForSelector('#jtwsoal .jtwopt');
  assert.equal(await page.textContent('#jtwexamnama'), 'Latihan');
  const left = await h.secondsLeft(page);
  assert.ok(left > 580 && left <= 600, `the practice's count-down shows ${left}`);
  await choose(page, 'q1', 'x1');
  await choose(page, 'q3', 'x1');
  await page.click('#jtwfinish');
  await page.click('.jtwdialog button.jtwdialog-ya');
  await page.waitForSelector('#jtwfin table');
  assert.doesNotMatch(await page.textContent('#jtwfin'), /Nilai ujian/);
  assert.deepEqual(await page.locator('#jtwfin tr').allTextContents(), [
    '- PedagogikJawab: 1Tidak: 0Esai: 0',
    '- ProfesionalJawab: 0Tidak: 1Esai: 0',
    '- SosialJawab: 1Tidak: 0Esai: 0',
    '- KepribadianJawab: 0Tidak: 1Esai: 0',
  ]);
  assert.match(await page.textContent('#jtwfinbottom'), /dengan Ovela Lunmar/);
  await page.screenshot({ path: h.screenshotPath('practice-result.png') });
  await page.click('#jtwfinbottom button');
  await page.waitForSelector('#mpltd0');
  assert.equal(await page.locator('#jtwmpltable td.done').count(), 0, 'a practice marks no subject done');

  const record = await run.site.sim.record();
  assert.deepEqual(record.filter((r) => r.req === 'C4' || r.req === 'C5' || r.req === 'C6'), [],
                   'a practice never reaches the site exam server');
  assert.deepEqual(errors, []);
});

test('an auto-saved exam is offered at login and resumes with its answers', { timeout: 60000 }, async () => {
  const { page, errors } = await h.openPage(run.browser);
  page.setDefaultTimeout(15000);
  await h.login(page, run.site.base, 'P0002', 'XYZ789');
  await page.waitForSelector('#jtwresume', { state: 'visible' });
  await page.click('#btn_resume');
  await page.waitForSelector('#jtwsoal .jtwopt');
  assert.equal(await page.textContent('#jtwexamnama'), 'Ilmu Pengetahuan Alam');
  assert.deepEqual(await page.locator('#jtwnav button.answered').evaluateAll((b) => b.map((x) => x.dataset.q)),
                   ['q1', 'q3']);
  const left = await h.secondsLeft(page);
  assert.ok(left > 1480 && left <= 1500, `the resumed exam has the saved time left, shows ${left}`);
  assert.equal((await run.site.sim.record()).filter((r) => r.req === 'C7').length, 1);
  assert.deepEqual(errors, []);
});

test('the count-down ends a practice when its time is up', { timeout: 60000 }, async () => {
  const { page, errors } = await h.openPage(run.browser);
  page.setDefaultTimeout(15000);
  await page.clock.install();
  await h.login(page, run.site.base, 'P0001', 'ABC123');
  await page.waitForSelector('#mpltd0');
  await page.click('#btn_latihan');
  await page.waitForSelector('#jtwsoal .jtwopt');
  await choose(page, 'q2', 'x3');
  // The page's clock runs past the end; the server's has not reached its own end yet, so the
  // finish the page posts still carries the answers.
  await page.clock.fastForward('10:05');
  await page.waitForSelector('#jtwfin table');
  assert.match(await page.textContent('#jtwtimer'), /Ujian selesai/);
  assert.deepEqual(await page.locator('#jtwfin tr').allTextContents(), [
    '- PedagogikJawab: 0Tidak: 1Esai: 0',
    '- ProfesionalJawab: 1Tidak: 0Esai: 0',
    '- SosialJawab: 0Tidak: 1Esai: 0',
    '- KepribadianJawab: 0Tidak: 1Esai: 0',
  ]);
  assert.deepEqual(errors, []);
});
