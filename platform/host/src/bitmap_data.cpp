// Bitmap data (values the picture viewer reads) and names of multipass layers.
#include "c4d_bitmap.h"

struct BaseBitmap::DataStore {};

BaseBitmap::BaseBitmap() : profile_(ColorProfile::GetDefaultSRGB()) {}
BaseBitmap::~BaseBitmap() = default;
