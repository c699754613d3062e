// The page's stored high scores (clx.dat in the browser's database), read and
// written from outside the game, for the browser tests.
'use strict';

// clx.dat as the browser keeps it for the page, null for none.
function storedScores(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const opened = indexedDB.open('/coilix');
    opened.onerror = () => reject(opened.error);
    opened.onsuccess = () => {
      const db = opened.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) {
        db.close();
        resolve(null);
        return;
      }
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/coilix/clx.dat');
      get.onsuccess = () => {
        db.close();
        const contents = get.result ? get.result.contents : null;
        resolve(contents ? Array.from(new Uint8Array(contents.buffer, contents.byteOffset, contents.byteLength)) : null);
      };
      get.onerror = () => reject(get.error);
    };
  }));
}

// Puts clx.dat into the page's browser storage, as an earlier visit would have.
async function storeScores(page, bytes) {
  await page.evaluate((data) => new Promise((resolve, reject) => {
    const opened = indexedDB.open('/coilix');
    opened.onerror = () => reject(opened.error);
    opened.onsuccess = () => {
      const store = opened.result.transaction('FILE_DATA', 'readwrite').objectStore('FILE_DATA');
      const entry = { timestamp: new Date(), mode: 0o100644, contents: new Uint8Array(data) };
      const put = store.put(entry, '/coilix/clx.dat');
      put.onsuccess = resolve;
      put.onerror = () => reject(put.error);
    };
  }), Array.from(bytes));
}

module.exports = { storedScores, storeScores };
