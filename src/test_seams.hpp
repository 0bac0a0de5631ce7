#pragma once
// Seams for the end-to-end tests: places where a test build can be told, through the
// environment, to stop for a while so that a test can act at that exact moment. A build without
// test seams (LARKSPAN_TEST_SEAMS=OFF) ignores the variables.

namespace larkspan::test_seams {

// LARKSPAN_TEST_PAUSE_AFTER_FORK=<milliseconds>: after the agent server's process was forked
// and before it is handed to the job object, prints "test seam: paused after fork of process
// <pid>" and sleeps.
void pause_after_server_fork(int pid);

}  // namespace larkspan::test_seams
