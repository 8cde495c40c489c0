// Under node the runtime sees the environment it was started with (its
// language, clock, zone and drive settings), as a native run does.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (var name in process.env) ENV[name] = process.env[name];
});
