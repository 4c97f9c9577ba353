// The layer itself may include its private headers.
#include "export/detail/lectura.h"
