// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// SIGTERM and SIGINT routed to a pipe that an event loop watches.
#pragma once

// Routes the requests to end the program (SIGTERM, SIGINT) to a pipe an event loop can watch:
// the handler may only do async-signal-safe things, so it writes one byte and the loop does the
// rest. Returns the pipe's read end (non-blocking, close-on-exec), or -1 when no pipe could be
// made (the signals then keep their default action). Call once.
int InstallExitSignalPipe();

// Reads every byte waiting in the pipe, so that the next request wakes the loop again.
void DrainExitSignalPipe(int fd);
