/* A module that refuses to register after adding a function: the server must
   log why, close the library and leave the function answering "Cannot call". */
#include "VortanModule.h"

static bool Leftover(INativeState* state, int argumentCount, void* userData)
{
    (void)argumentCount;
    (void)userData;
    return state->lpVtbl->ReturnString(state, "must never run") == VORTAN_OK;
}

VORTAN_MODULE_NAME("refusing");

VORTAN_REGISTER_MODULE(moduleNamespace, module)
{
    moduleNamespace->lpVtbl->AddFunction(moduleNamespace, "leftover", "", Leftover, NULL);
    module->lpVtbl->SetError(module, "refusing on purpose");
    return NULL;
}
