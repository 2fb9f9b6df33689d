/* The probe module's shared pieces: the interface it registered with, the
   namespace and class it made, and a text report the probe functions return. */
#ifndef PROBE_H
#define PROBE_H

#include "VortanModule.h"

/* Calls a slot through the object's table: CALL(object, Slot, arguments...). */
#define CALL(object, slot, ...) ((object)->lpVtbl->slot((object), ##__VA_ARGS__))

extern IModuleInterface* g_Module;
extern IReflectedClass* g_ProbeClass;
extern IReflectedClass* g_OtherClass;

/* A report: "name=value" entries separated by spaces. */
typedef struct Report
{
    char text[2048];
    size_t length;
} Report;

void ReportStart(Report* report);
void ReportAdd(Report* report, const char* name, const char* format, ...) __attribute__((format(printf, 3, 4)));
/* Returns the report as the call's result. */
bool ReportReturn(Report* report, INativeState* state);

/* A new argument factory (the caller releases it). */
IArgumentFactory* NewFactory(void);

/* Drives the slots of the module interface, the scripting host, the defines and
   the model, records what they answered, registers the module and answers its
   namespace (a reference the caller releases). */
IReflectedNamespace* ProbeRegistration(void);
/* What ProbeRegistration recorded. */
const Report* RegistrationReport(void);

void RegisterValueProbes(IReflectedNamespace* space);
void RegisterObjectProbes(IReflectedNamespace* space);

#endif
