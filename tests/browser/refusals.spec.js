// The sample page's error dialogs in headless Chromium: an exam start the site exam server refuses
// (back to the subject list) and a save of a session that has ended (the page restarts).
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

const run = h.useSiteAndBrowser();

test('a refused exam start and an ended session show their dialogs', { timeout: 90000 }, async (t) => {
  const { context, page, errors } = await h.openPage(run.browser);
  page.setDefaultTimeout(15000);
  await h.login(page, run.site.base, 'P0001', 'ABC123');
  await page.waitForSelector('#mpltd0');

  await t.test('no access: the dialog\'s button goes back to the subject list', async () => {
    await run.site.sim.fault('mod=C5&kind=word&word=noaccess&count=1');
    await page.click('#mpltd0');
    await page.click('#btn_mulai');
    const dialog = page.locator('.jtwdialog');
    await dialog.waitFor({ timeout: 15000 });
    assert.match(await dialog.textContent(), /\[3111\] Anda tidak memiliki akses untuk mengikuti ujian tersebut/);
    await page.click('.jtwdialog button.jtwdialog-batal');
    await page.waitForSelector('#jtwmpl', { state: 'hidden' });
    assert.equal(await page.isVisible('#jtwmpllist'), true);
  });

  await t.test('a save after the session ended: the dialog\'s button restarts the page', async () => {
    await page.click('#mpltd0');
    await page.click('#btn_mulai');
    await page.waitForSelector('#jtwsoal .jtwopt', { timeout: 15000 });
    await context.clearCookies();  // as if the session had expired
    await page.click('#jtwsoal .jtwopt[data-opt="x1"]');
    const dialog = page.locator('.jtwdialog');
    await dialog.waitFor();
    assert.match(await dialog.textContent(), /\[2202\] Anda belum login atau sesi login Anda sudah berakhir/);
    await Promise.all([page.waitForNavigation(), page.click('.jtwdialog button.jtwdialog-batal')]);
    await page.waitForSelector('#ajxform input[name=id_login]');
  });

  assert.deepEqual(errors, []);
});
