// Before main: the data folder lives in IndexedDB, read back into memory before the game
// starts so that a reload finds the record and the achievements.
Module.quorblyFrameTimes = [];
Module.quorblyData = {folder: '/data', stamp: '', pending: false, copying: false, copies: 0};
Module.preRun = (Module.preRun || []).concat(() => {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('quorbly-data');
  FS.syncfs(true, (error) => {
    if (error) console.error('Quorbly: the saved game could not be read (' + error + '); ' +
                             'this session is not kept');
    removeRunDependency('quorbly-data');
  });
});
// Whether the data folder is in IndexedDB as it is now (the page may be closed safely).
Module.quorblySaved = () => !Module.quorblyData.pending && !Module.quorblyData.copying;
