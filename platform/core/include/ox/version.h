#pragma once

// Version of the core library, "MAJOR.MINOR.PATCH.FIX".
const char* OxGetVersionString();
