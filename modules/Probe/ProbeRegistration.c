/* Registration-time probes: every slot of IUnknown, IModuleInterface,
   IScripting, IDefineHandlers, IReflectedNamespace and IReflectedClass, with
   their null, unknown and refused cases. The answers become one report. */
#include "Probe.h"

#include <string.h>

/* Runs once during registration and records, in the static report g_Registration, the status each
   interface slot gives for normal, null, unknown and refused inputs. ProbeRegistration runs the
   steps in a fixed order. It probes the module interface first, then registers and asks for the
   namespace before and after Register, then probes the scripting host, the defines, the namespace
   slots and the class slots. The ProbeObject and OtherObject classes it adds stay in g_ProbeClass
   and g_OtherClass for the object probes and are released at unregistration. The namespace it
   returns is released by its caller. */
IReflectedClass* g_ProbeClass;
IReflectedClass* g_OtherClass;

/* Filled once by ProbeRegistration and read back by the registration() script function through
   RegistrationReport. */
static Report g_Registration;

/* The interface id passed to QueryInterface and Create in the unknown-id checks. */
static const GUID UNKNOWN_GUID = {0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}};

const Report* RegistrationReport(void)
{
    return &g_Registration;
}

/* Callback used wherever a probe needs a valid function pointer; it returns null to scripts. */
static bool Nothing(INativeState* state, int argumentCount, void* userData)
{
    (void)argumentCount;
    (void)userData;
    return CALL(state, ReturnNull) == VORTAN_OK;
}

static void ProbeModuleInterface(Report* report)
{
    int major = 0;
    int minor = 0;
    int32_t status = CALL(g_Module, GetVersion, &major, &minor);
    ReportAdd(report, "version", "%d.%d/%d", major, minor, status);
    /* Only the first output pointer is null here, so versionNull records the status when the major
       output is missing. */
    ReportAdd(report, "versionNull", "%d", CALL(g_Module, GetVersion, NULL, &minor));

    /* untouched points at the report, so queryUnknown can show whether a refused query writes over
       the caller's pointer. */
    void* untouched = report;
    status = CALL(g_Module, QueryInterface, &UNKNOWN_GUID, &untouched);
    ReportAdd(report, "queryUnknown", "%d/%s", status, untouched == report ? "untouched" : "changed");
    ReportAdd(report, "queryNull", "%d", CALL(g_Module, QueryInterface, &IID_IModuleInterface, NULL));
    IModuleInterface* same = NULL;
    status = CALL(g_Module, QueryInterface, &IID_IModuleInterface, (void**)&same);
    ReportAdd(report, "querySelf", "%d/%s", status, same == g_Module ? "same" : "other");
    if (same)
        CALL(same, Release);
    /* addRef and release record the counts of one balanced pair, so the module's reference count
       ends where it started. */
    ReportAdd(report, "addRef", "%u", CALL(g_Module, AddRef));
    ReportAdd(report, "release", "%u", CALL(g_Module, Release));

    ReportAdd(report, "createUnknown", "%d", CALL(g_Module, Create, &UNKNOWN_GUID, &untouched));
    ReportAdd(report, "createNull", "%d", CALL(g_Module, Create, &IID_IBaseObject, NULL));
    ReportAdd(report, "logLevel", "%d", CALL(g_Module, Log, 7, "never"));
    ReportAdd(report, "logNull", "%d", CALL(g_Module, Log, VORTAN_LOG_INFO, NULL));
    ReportAdd(report, "log", "%d", CALL(g_Module, Log, VORTAN_LOG_INFO, "probe: registering"));
    ReportAdd(report, "setErrorNull", "%d", CALL(g_Module, SetError, NULL));
    ReportAdd(report, "getScriptingNull", "%d", CALL(g_Module, GetScripting, NULL));
}

static IReflectedNamespace* ProbeRegister(Report* report)
{
    IReflectedNamespace* space = NULL;
    int32_t status = CALL(g_Module, GetModuleNamespace, &space);
    /* The first namespace request comes before Register; both its status and the module's error
       text are recorded. */
    ReportAdd(report, "namespaceEarly", "%d/%s", status, CALL(g_Module, GetError));
    ReportAdd(report, "registerNull", "%d", CALL(g_Module, Register, NULL));
    ReportAdd(report, "register", "%d", CALL(g_Module, Register, "probe"));
    /* A second Register with another name records the status and the error text it leaves. */
    status = CALL(g_Module, Register, "again");
    ReportAdd(report, "registerAgain", "%d/%s", status, CALL(g_Module, GetError));
    status = CALL(g_Module, GetModuleNamespace, &space);
    /* space is the namespace given after registration; ProbeRegistration returns it, and the
       register entry point releases it. */
    ReportAdd(report, "namespace", "%d/%s", status, CALL(space, GetName));
    return space;
}

static void ProbeScripting(Report* report, IReflectedNamespace* space)
{
    IScripting* scripting = NULL;
    IScripting* again = NULL;
    CALL(g_Module, GetScripting, &scripting);
    CALL(g_Module, GetScripting, &again);
    /* scriptingCached shows whether two GetScripting calls return the same pointer. */
    ReportAdd(report, "scriptingCached", "%s", scripting == again ? "yes" : "no");
    CALL(again, Release);
    void* untouched = report;
    ReportAdd(report, "scriptingQuery", "%d", CALL(scripting, QueryInterface, &IID_IArgument, &untouched));

    IReflectedNamespace* root = NULL;
    IReflectedNamespace* modules = NULL;
    IReflectedNamespace* found = NULL;
    CALL(scripting, GetRootNamespace, &root);
    /* The probe namespace is looked up again from the root through "module" and then "probe", and
       compared with the one that registration gave. */
    CALL(root, FindNamespace, "module", &modules);
    CALL(modules, FindNamespace, "probe", &found);
    ReportAdd(report, "root", "%s", CALL(root, GetName));
    ReportAdd(report, "found", "%s", found == space ? "same" : "other");
    /* The search for a missing name reuses the untouched sentinel as its out pointer and records
       only the status. */
    ReportAdd(report, "findMissing", "%d", CALL(root, FindNamespace, "nothing", (IReflectedNamespace**)&untouched));
    CALL(found, Release);
    CALL(modules, Release);
    CALL(root, Release);

    IDefineHandlers* defines = NULL;
    ReportAdd(report, "definesNull", "%d", CALL(scripting, GetDefineHandlers, NULL));
    CALL(scripting, GetDefineHandlers, &defines);
    ReportAdd(report, "define", "%d", CALL(defines, AddDefine, "PROBE_SIGNED", -5));
    /* 4000000000 is above the int32 range, so it goes through AddUnsignedDefine; -5 checks the
       signed slot. */
    ReportAdd(report, "defineUnsigned", "%d", CALL(defines, AddUnsignedDefine, "PROBE_UNSIGNED", 4000000000u));
    ReportAdd(report, "defineNull", "%d", CALL(defines, AddDefine, NULL, 1));
    CALL(defines, Release);
    ReportAdd(report, "collect", "%d", CALL(scripting, CollectGarbage));
    CALL(scripting, Release);
}

static void ProbeNamespace(Report* report, IReflectedNamespace* space)
{
    IReflectedNamespace* child = NULL;
    IReflectedNamespace* again = NULL;
    /* "inner" is added, found again by name and given a function, so it stays in the namespace as
       a child of the probe namespace. */
    ReportAdd(report, "addNamespace", "%d", CALL(space, AddNamespace, "inner", &child));
    CALL(space, FindNamespace, "inner", &again);
    ReportAdd(report, "namespaceCached", "%s", child == again ? "yes" : "no");
    ReportAdd(report, "addNamespaceNull", "%d", CALL(space, AddNamespace, NULL, &again));
    CALL(child, AddFunction, "nothing", "", Nothing, NULL);
    CALL(again, Release);
    CALL(child, Release);

    /* Each addition from here on has one bad input (a null name, a null callback, an empty name, a
       null getter, an odd kind, a null class output or an empty class name), and only its status
       is recorded. */
    ReportAdd(report, "functionNullName", "%d", CALL(space, AddFunction, NULL, "", Nothing, NULL));
    ReportAdd(report, "functionNullCallback", "%d", CALL(space, AddFunction, "f", "", NULL, NULL));
    ReportAdd(report, "functionEmpty", "%d", CALL(space, AddFunction, "", "", Nothing, NULL));
    ReportAdd(report, "propertyNullGetter", "%d",
              CALL(space, AddProperty, NULL, "p", VORTAN_ARGUMENT_INTEGER, NULL, NULL));
    ReportAdd(report, "propertyKind", "%d", CALL(space, AddProperty, NULL, "p", 99, Nothing, NULL));
    ReportAdd(report, "classNull", "%d", CALL(space, AddClass, NULL, "C", NULL));
    IReflectedClass* unused = NULL;
    ReportAdd(report, "classEmpty", "%d", CALL(space, AddClass, &unused, "", NULL));
}

static void ProbeClasses(Report* report, IReflectedNamespace* space)
{
    IReflectedClass* derived = NULL;
    /* ProbeObject and OtherObject stay registered for the object probes. DerivedObject, based on
       ProbeObject, is used only for the checks below and is released at the end. */
    ReportAdd(report, "addClass", "%d", CALL(space, AddClass, &g_ProbeClass, "ProbeObject", NULL));
    CALL(space, AddClass, &g_OtherClass, "OtherObject", NULL);
    CALL(space, AddClass, &derived, "DerivedObject", g_ProbeClass);
    ReportAdd(report, "className", "%s", CALL(g_ProbeClass, GetName));
    /* isASelf, isADerived and isABase test IsA on itself and in both directions along the base
       link. */
    ReportAdd(report, "isASelf", "%d", CALL(g_ProbeClass, IsA, g_ProbeClass));
    ReportAdd(report, "isADerived", "%d", CALL(derived, IsA, g_ProbeClass));
    ReportAdd(report, "isABase", "%d", CALL(g_ProbeClass, IsA, derived));
    ReportAdd(report, "isANull", "%d", CALL(g_ProbeClass, IsA, NULL));
    /* Each setter is given a null callback, and its status is recorded. */
    ReportAdd(report, "constructorNull", "%d", CALL(derived, SetConstructor, "", NULL, NULL));
    ReportAdd(report, "cloneNull", "%d", CALL(derived, SetClone, NULL, NULL));
    ReportAdd(report, "moveNull", "%d", CALL(derived, SetMove, NULL, NULL));
    ReportAdd(report, "toStringNull", "%d", CALL(derived, SetToString, NULL, NULL));
    ReportAdd(report, "methodNull", "%d", CALL(derived, AddMethod, NULL, "t", Nothing, NULL));
    ReportAdd(report, "methodEmpty", "%d", CALL(derived, AddMethod, "", "t", Nothing, NULL));
    ReportAdd(report, "classPropertyKind", "%d", CALL(derived, AddProperty, NULL, "p", -1, Nothing, NULL));

    /* A class whose members are cleared again keeps nothing but its name. */
    CALL(derived, SetConstructor, "", Nothing, NULL);
    CALL(derived, AddMethod, "gone", "t", Nothing, NULL);
    ReportAdd(report, "classClear", "%d", CALL(derived, Clear));
    CALL(derived, Release);
}

IReflectedNamespace* ProbeRegistration(void)
{
    Report* report = &g_Registration;
    /* ReportStart empties the shared report first, so it holds only this run's entries. */
    ReportStart(report);
    ProbeModuleInterface(report);
    IReflectedNamespace* space = ProbeRegister(report);
    ProbeScripting(report, space);
    ProbeNamespace(report, space);
    ProbeClasses(report, space);
    return space;
}
