#pragma once
// Test-only control of a render's threads: each stops once a number of buckets has reached
// the drivers, so that a test can look at what a render shows while it is still running.
#pragma GCC visibility push(default)

// Once `buckets` buckets of the renders that follow have been handed to their drivers, every
// render thread stops after handing over its bucket, until OxTestingReleaseRenders.
void OxTestingHoldRendersAfterBuckets(int buckets);
// Waits until at least one render thread is held and every other thread of its pass is held
// or has ended, or `timeout_ms` have passed; whether they were.
bool OxTestingWaitForHeldRender(int timeout_ms);
// Lets the held threads go on; later buckets are not held (OxTestingReset does it too).
void OxTestingReleaseRenders();
#pragma GCC visibility pop
