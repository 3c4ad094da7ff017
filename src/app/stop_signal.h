#pragma once

namespace app {

/// SIGTERM, SIGINT and SIGHUP ask a run to stop. The handler only notes the signal; every run
/// checks `stopSignal()` between frames and ends the way a completed run does (the store
/// flushed, the dump written), then exits with `stoppedExitCode`. The handler is installed
/// with SA_RESETHAND, so a second signal of the same kind ends the process at once. A signal
/// that was ignored when the program started (`nohup`) stays ignored.
void catchStopSignals();

/// The signal that asked the run to stop, or 0.
int stopSignal();

/// "SIGTERM", "SIGINT" or "SIGHUP"; "a signal" for any other.
const char* stopSignalName(int signal);

/// The exit status of a run that a signal stopped: 128 + the signal, as a shell reports it.
inline int stoppedExitCode(int signal) { return 128 + signal; }

}  // namespace app
