// Interrupt: the system's requests to stop a program, turned into a flag that a run looks at
// where it can stop without damage. On POSIX: SIGINT (Ctrl-C), SIGTERM and SIGHUP; on Windows:
// Ctrl-C and Ctrl-Break in the console, the console window closed, a log-off or a shutdown.
// Without CatchInterrupts() a request ends the process on the spot, as the system does.
#pragma once

namespace orvandex {

// From now on a request to stop only sets the flag (a second request too). Call once, early.
void CatchInterrupts();

// 0 while no request came; otherwise the exit status that tells the first one: 130 for an
// interrupt (Ctrl-C, Ctrl-Break), 143 for a request to terminate (SIGTERM, a console closed, a
// log-off, a shutdown), 129 for a hang-up (SIGHUP).
int InterruptStatus();

// The program is about to end after a request: on Windows, a close, log-off or shutdown waits
// for this (the system ends the process when the handler returns), so that a placing that was
// under way is complete first. Elsewhere nothing.
void InterruptHandled();

}  // namespace orvandex
