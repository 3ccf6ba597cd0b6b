// Runs inside the game's script before main(). The data folder (save, cohort, analytics) lives
// in the browser's IndexedDB: it is read back into the file system before the game starts, and
// written out again whenever the game asks (after each save, when the page is hidden or left).
(function () {
  var dataDir = '/home/web_user/.local/share/ramkart';  // the game's default data folder here
  var lasting = typeof indexedDB !== 'undefined';        // not under Node: the folder stays in memory
  var writing = false, writeAgain = false;
  var readFailed = false;  // what the storage holds was never read: it must not be written over

  // Tells the game whether its data reached the lasting storage (it shows the player a notice
  // when it did not); before the game runs there is no one to tell.
  function told(error) {
    Module['ramkartStorageError'] = error ? String(error) : null;
    if (Module['_rk_web_storage_written']) Module['_rk_web_storage_written'](error ? 0 : 1);
  }

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    FS.mkdirTree(dataDir);
    if (!lasting) return;
    FS.mount(IDBFS, {}, dataDir);
    addRunDependency('ramkart-saved-data');
    FS.syncfs(true, function (e) {
      if (e) {
        readFailed = true;
        console.error('ramkart: cannot read the saved data from the browser storage (' + e + '); starting afresh, without writing over it');
      }
      removeRunDependency('ramkart-saved-data');
    });
  });

  Module['ramkartSyncBusy'] = function () { return writing || writeAgain; };
  Module['ramkartSync'] = function () {
    if (!lasting) return;
    if (readFailed) {
      told('the saved data in the browser storage could not be read, so it is not written over');
      return;
    }
    if (writing) {  // one write at a time; the last request is kept
      writeAgain = true;
      return;
    }
    writing = true;
    FS.syncfs(false, function (e) {
      writing = false;
      if (e) console.error('ramkart: cannot write the saved data to the browser storage (' + e + ')');
      told(e ? 'the browser storage refused the save (' + e + ')' : null);
      if (writeAgain) {
        writeAgain = false;
        Module['ramkartSync']();
      } else if (Module['ramkartStored']) {
        Module['ramkartStored']();
      }
    });
  };
})();
