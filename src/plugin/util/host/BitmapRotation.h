// Quarter turns of host bitmaps.
#pragma once

class BaseBitmap;

// A new 24-bit bitmap turned a quarter turn; the caller frees it. Null for a null bitmap.
BaseBitmap* RotateBitmapClockwise(const BaseBitmap* bitmap);
BaseBitmap* RotateBitmapCounterClockwise(const BaseBitmap* bitmap);
