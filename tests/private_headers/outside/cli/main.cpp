// Outside the export layer: the check must name this include.
#include "export/detail/lectura.h"
