// The conversions are all inline; this file keeps the header compiled on its own.
#include "QtText.h"
