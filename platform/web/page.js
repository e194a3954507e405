// The page's side of the host: what the game asks of the browser.
mergeInto(LibraryManager.library, {
  // Opens a web address in a new tab; the game has checked it is http or https.
  quorbly_open_page: function (url) {
    const opened = window.open(UTF8ToString(url), '_blank');
    if (!opened) return 0;
    opened.opener = null;  // the new page gets no handle on this one
    return 1;
  },

  // Into the system clipboard; works while the click that asked is fresh, as browsers require.
  quorbly_copy_text: function (text) {
    const field = document.createElement('textarea');
    field.value = UTF8ToString(text);
    field.setAttribute('readonly', '');
    field.style.position = 'fixed';
    field.style.opacity = '0';
    document.body.appendChild(field);
    field.select();
    let copied = false;
    try {
      copied = document.execCommand('copy');
    } catch (error) {
      copied = false;
    }
    field.remove();
    Module.canvas.focus();  // the game keeps the keyboard
    return copied ? 1 : 0;
  },

  quorbly_vibrate: function (milliseconds) {
    if (navigator.vibrate) navigator.vibrate(milliseconds);
  },

  // `?level=N` in the address: only the board of level N (0: the whole game).
  quorbly_requested_level: function () {
    const level = Number(new URLSearchParams(location.search).get('level'));
    return Number.isInteger(level) && level >= 1 && level <= 80 ? level : 0;
  },

  // The main thread's time for each of the last frames, in milliseconds, for measuring.
  quorbly_frame_time: function (milliseconds) {
    const times = Module.quorblyFrameTimes;
    times.push(milliseconds);
    if (times.length > 1200) times.splice(0, times.length - 1200);
  },

  quorbly_mark: function (name) {
    performance.mark(UTF8ToString(name));
  },

  quorbly_report_failure: function (message) {
    const text = UTF8ToString(message);
    console.error('Quorbly: ' + text);
    if (Module.setStatus) Module.setStatus(text);
  },

  // Called after every frame: when the data folder changed (a save replaced a file), it is
  // copied into IndexedDB. One copy runs at a time; changes during it are copied after it.
  quorbly_save_data__deps: ['$FS', '$IDBFS'],
  quorbly_save_data: function () {
    const state = Module.quorblyData;
    let stamp = '';
    const walk = (folder) => {
      for (const name of FS.readdir(folder)) {
        if (name === '.' || name === '..') continue;
        const path = folder + '/' + name;
        const info = FS.stat(path);
        stamp += path + ':' + info.ino + ':' + info.size + ':' + info.mtime.getTime() + '\n';
        if (FS.isDir(info.mode)) walk(path);
      }
    };
    walk(state.folder);
    if (stamp === state.stamp) return;
    state.stamp = stamp;
    state.pending = true;
    if (state.copying) return;
    const copy = () => {
      state.copying = true;
      state.pending = false;
      FS.syncfs(false, (error) => {
        state.copying = false;
        if (error) console.error('Quorbly: the game could not be saved in this browser: ' + error);
        else state.copies += 1;
        if (state.pending) copy();
      });
    };
    copy();
  },
});
