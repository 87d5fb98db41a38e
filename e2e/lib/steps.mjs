// Steps the journeys share: finding things by their text, signing in, and screenshots.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { By, Key, until } from 'selenium-webdriver';
import { demo, demoUser } from './cloud.mjs';
import { invokeFromPage } from './program.mjs';

export const shots = process.env.QUILBY_E2E_SHOTS ?? os.tmpdir();

export const byText = (tag, text) => By.xpath(`//${tag}[normalize-space(.)=${JSON.stringify(text)}]`);
export const byTextStart = (tag, text) => By.xpath(`//${tag}[starts-with(normalize-space(.), ${JSON.stringify(text)})]`);
// The same, looked for inside an element only (an XPath from "//" searches the whole page).
export const byTextIn = (tag, text) => By.xpath(`.//${tag}[normalize-space(.)=${JSON.stringify(text)}]`);
export const byTextStartIn = (tag, text) => By.xpath(`.//${tag}[starts-with(normalize-space(.), ${JSON.stringify(text)})]`);

export async function waitForShell(driver) {
  await driver.wait(until.elementLocated(By.css('nav[aria-label="Menu utama"]')), 60000);
}

export async function userName(driver) {
  return driver.executeScript('return document.querySelector("[data-testid=user-name]")?.textContent ?? null');
}

export async function menuLabels(driver) {
  return driver.executeScript(
    'return [...document.querySelectorAll("nav[aria-label=\\"Menu utama\\"] [data-group]")].map((g) => g.getAttribute("data-group"))',
  );
}

/** The page's own picture, and the whole X screen next to it when there is one. */
export async function screenshot(driver, name) {
  const file = path.join(shots, `${name}.png`);
  writeFileSync(file, await driver.takeScreenshot(), 'base64');
  try {
    execFileSync('/usr/bin/import', ['-window', 'root', path.join(shots, `${name}-screen.png`)]);
  } catch {
    // No X screen to grab (the page's own picture is kept).
  }
  return file;
}

/** The demo cashier's PIN under the organisation code, on the first sign-in screen. */
export async function signInCashierWithPin(driver) {
  const code = await driver.wait(until.elementLocated(By.css('input[placeholder^="contoh"]')), 30000);
  await code.sendKeys(demo.organization.slug);
  await driver.findElement(byText('button', 'Lanjut')).click();
  for (const digit of demoUser('cashier').pin) await driver.findElement(byText('button', digit)).click();
  await waitForShell(driver);
}

export async function localQuery(driver, sql, params = []) {
  const r = await invokeFromPage(driver, 'db_query', { sql, params });
  if (r.error) throw new Error(`db_query failed: ${r.error}`);
  return r.ok;
}

/** Waits for the device's first download to finish. */
export async function waitForSeeding(driver, timeoutMs = 60000) {
  await driver.wait(async () => {
    const rows = await localQuery(driver, "SELECT value FROM device_info WHERE key = 'seeding_complete'");
    return rows?.[0]?.value === 'true';
  }, timeoutMs, 'the first download did not finish');
}

/** Opens a menu entry of the group `group` (unfolded first when folded) and waits for its screen. */
export async function openMenuEntry(driver, group, label, screenId) {
  const toggle = await driver.findElement(By.css(`nav[aria-label="Menu utama"] [data-group="${group}"] button[aria-expanded]`));
  if ((await toggle.getAttribute('aria-expanded')) === 'false') await toggle.click();
  await driver.findElement(By.xpath(`//nav[@aria-label="Menu utama"]//*[normalize-space(.)=${JSON.stringify(label)}]`)).click();
  await driver.wait(until.elementLocated(By.css(`[data-screen="${screenId}"]`)), 20000);
}

/** Replaces a field's text. Clearing a number field that shows 0 afterwards leaves the caret
 *  where the browser likes, so "8" could land before the 0: select the text and type over it. */
export async function retype(element, text) {
  await element.sendKeys(Key.chord(Key.CONTROL, 'a'));
  await element.sendKeys(text);
}

/** Waits for a toast that holds the text. */
export async function waitForToast(driver, text) {
  await driver.wait(until.elementLocated(By.xpath(`//*[@role="status"][contains(., ${JSON.stringify(text)})]`)), 20000, `no toast "${text}"`);
}

/** A product tile of the cashier screen, by the product's name. */
export const tile = (name) => By.xpath(`//button[@data-testid="product-tile"][.//p[normalize-space(.)=${JSON.stringify(name)}]]`);

/** Clicks once nothing lies over the element (toasts gather in the corner where the pay
 *  buttons are, and stay a few seconds). */
export async function clickWhenFree(driver, find, what) {
  await driver.wait(
    async () => {
      try {
        await (await find()).click();
        return true;
      } catch (e) {
        if (e.name === 'ElementClickInterceptedError') {
          // Toasts wait while the pointer rests on them: take it off so they can leave.
          await driver.actions().move({ x: 1, y: 1 }).perform().catch(() => undefined);
          return false;
        }
        if (['NoSuchElementError', 'StaleElementReferenceError'].includes(e.name)) return false;
        throw e;
      }
    },
    20000,
    `${what} could not be clicked`,
  );
}

/** From the shell to the cashier screen, with a shift opened on `openingCash`. */
export async function openCashierShift(driver, openingCash) {
  await driver.findElement(By.xpath('//nav[@aria-label="Menu utama"]//*[normalize-space(.)="Kasir (POS)"]')).click();
  await driver.wait(until.elementLocated(By.css('[data-screen="pos"]')), 20000);
  await driver.wait(until.elementLocated(byText('button', 'Buka Shift Sekarang')), 30000).click();
  const dialog = await driver.wait(until.elementLocated(By.css('[role="dialog"][aria-label="Buka Shift"]')), 10000);
  await dialog.findElement(By.css('input')).sendKeys(String(openingCash));
  await dialog.findElement(byTextIn('button', 'Buka Shift')).click();
  await driver.wait(until.elementLocated(byText('span', 'Shift aktif')), 20000);
  await driver.wait(async () => (await driver.findElements(By.css('[data-testid="shift-gate"]'))).length === 0, 10000, 'the gate stays over the screen after opening');
}

/** The choice that the tile of a product with several variants opens. */
export const variantPicker = By.css('[role="dialog"][aria-labelledby="variant-picker-title"]');
const variantOption = (name) => By.xpath(`.//button[@data-testid="variant-option"][span[1][normalize-space(.)=${JSON.stringify(name)}]]`);

/** One tap on a product's tile. A product with several variants then takes the named one, or
 *  its first that is not sold out; `onChoice` sees the open choice first. */
export async function addProduct(driver, name, variant, onChoice) {
  // A sync or a catalogue change reloads the grid, its tiles briefly placeholders: wait for the tile.
  const button = await driver.wait(until.elementLocated(tile(name)), 30000);
  const several = /\d+ varian/.test(await button.getText());
  await button.click();
  if (!several) return;
  const picker = await driver.wait(until.elementLocated(variantPicker), 10000);
  if (onChoice) await onChoice();
  const option = variant ? await picker.findElement(variantOption(variant)) : (await picker.findElements(By.css('[data-testid="variant-option"]:not([disabled])')))[0];
  await option.click();
  await driver.wait(until.stalenessOf(picker), 10000);
}

/** Puts the named products in the cart, one tap each (each its first variant), and makes it a
 *  takeaway. */
export async function fillCart(driver, names) {
  await driver.wait(until.elementLocated(tile(names[0])), 30000);
  for (const name of names) await addProduct(driver, name);
  await driver.wait(async () => (await driver.findElements(By.css('[data-testid="cart-line"]'))).length === names.length, 10000, 'the cart does not show the lines');
  const takeaway = await driver.findElements(byText('button', 'Takeaway'));
  if (takeaway.length > 0) await takeaway[0].click();
}

/** Signs in from whichever sign-in screen shows: with a PIN under an organisation code, or with
 *  e-mail and password. A remembered code opens on its PIN pad; its button goes back to the code. */
export async function signInAs(driver, who) {
  await driver.wait(until.elementLocated(By.xpath('//h1[normalize-space(.)="Masuk dengan PIN" or normalize-space(.)="Masukkan PIN"]')), 30000);
  const pad = await driver.findElements(byText('h1', 'Masukkan PIN'));
  if (pad.length > 0) await driver.findElement(By.xpath('//h1[normalize-space(.)="Masukkan PIN"]/parent::div/preceding-sibling::button[1]')).click();
  const code = await driver.wait(until.elementLocated(By.css('input[placeholder^="contoh"]')), 10000);
  if (who.email) {
    await driver.findElement(byText('button', 'Login dengan email')).click();
    await driver.wait(until.elementLocated(By.css('input[type="email"]')), 10000).sendKeys(who.email);
    await driver.findElement(By.css('input[type="password"]')).sendKeys(who.password);
    await driver.findElement(byText('button', 'Masuk')).click();
    return;
  }
  await code.clear();
  await code.sendKeys(who.slug);
  await driver.findElement(byText('button', 'Lanjut')).click();
  for (const digit of who.pin) await driver.findElement(byText('button', digit)).click();
}

/** Opens a screen from the sidebar, opening its group first. */
export async function openScreen(driver, group, id) {
  const closed = await driver.findElements(By.css(`[data-group="${group}"] > button[aria-expanded="false"]`));
  if (closed.length > 0) await closed[0].click();
  await clickWhenFree(driver, () => driver.findElement(By.css(`[data-screen-id="${id}"]`)), `the menu entry ${id}`);
  await driver.wait(until.elementLocated(By.css(`[data-screen="${id}"]`)), 20000, `the screen ${id} did not open`);
}

export async function signOut(driver) {
  await clickWhenFree(driver, () => driver.findElement(byText('button', 'Keluar')), 'the sign-out button');
}
