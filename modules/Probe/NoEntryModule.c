/* A library without "RegisterModule": the server must not load it as a module. */
#include "VortanModule.h"

VORTAN_MODULE_NAME("noentry");
