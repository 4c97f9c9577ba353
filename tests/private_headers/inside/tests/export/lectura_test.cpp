// So may its tests.
#include "export/detail/lectura.h"
