// The standard libraries' registration through the native API.

#include "Api/MachineState.h"
#include "Library/FunctionLibrary.h"
#include "Objects/Table.h"
#include "SquirrelRuntime/SqStdlib.h"

namespace Tessel3D::Squirrel::Api
{

bool RegisterBaseLibrary(CThread& thread, const CHandle& table)
{
    if (table.GetType() != EType::Table || !table.IsLive())
        return false;
    return RegisterFunctions(thread, *static_cast<CTable*>(View(table).m_pObject), CallStackEntries());
}

} // namespace Tessel3D::Squirrel::Api
