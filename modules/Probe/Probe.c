/* The probe module's entry points and its report helpers. */
#include "Probe.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

/* Holds the module interface the probe registers with, a fixed-size text report that probe
   functions build and return, and the register and unregister entry points. Registration stops if
   a namespace is passed in. Otherwise it keeps a reference to the module, runs the registration
   probes and adds the registration, value and object functions to the probe namespace. It returns
   &g_Module as the context, which unregistration compares. */
IModuleInterface* g_Module;

void ReportStart(Report* report)
{
    report->text[0] = '\0';
    report->length = 0;
}

void ReportAdd(Report* report, const char* name, const char* format, ...)
{
    size_t room = sizeof(report->text) - report->length;
    int written = snprintf(report->text + report->length, room, "%s%s=", report->length ? " " : "", name);
    /* If the name does not fit, length is not advanced, so the next entry writes over the cut-off
       text. */
    if (written < 0 || (size_t)written >= room)
        return;
    report->length += (size_t)written;
    room -= (size_t)written;
    va_list args;
    va_start(args, format);
    written = vsnprintf(report->text + report->length, room, format, args);
    va_end(args);
    /* A truncated value advances length only up to the byte before the terminator. For example,
       with room 5 and written 9, length grows by 4. */
    if (written > 0)
        report->length += (size_t)written < room ? (size_t)written : room - 1;
}

bool ReportReturn(Report* report, INativeState* state)
{
    return CALL(state, ReturnString, report->text) == VORTAN_OK;
}

IArgumentFactory* NewFactory(void)
{
    IArgumentFactory* factory = NULL;
    CALL(g_Module, Create, &IID_IArgumentFactory, (void**)&factory);
    return factory;
}

static bool Registration(INativeState* state, int argumentCount, void* userData)
{
    (void)argumentCount;
    (void)userData;
    return CALL(state, ReturnString, RegistrationReport()->text) == VORTAN_OK;
}

VORTAN_REGISTER_MODULE(moduleNamespace, module)
{
    /* Without MODULE_NAME there is no namespace argument. */
    if (moduleNamespace)
        return NULL;
    g_Module = module;
    CALL(g_Module, AddRef);
    IReflectedNamespace* space = ProbeRegistration();
    CALL(space, AddFunction, "registration", "", Registration, NULL);
    RegisterValueProbes(space);
    RegisterObjectProbes(space);
    CALL(space, Release);
    return &g_Module;
}

VORTAN_UNREGISTER_MODULE(context)
{
    /* The context is what RegisterModule returned. */
    CALL(g_Module, Log, VORTAN_LOG_INFO, context == &g_Module ? "probe: unregistered" : "probe: wrong context");
    CALL(g_ProbeClass, Release);
    CALL(g_OtherClass, Release);
    CALL(g_Module, Release);
    g_Module = NULL;
}
