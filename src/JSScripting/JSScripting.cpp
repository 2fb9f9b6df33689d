/*
 * Starts the one JavaScript context lazily, at the first environment, installs the Callbacks hooks
 * on it, builds the class realm and then one realm per resource inside that realm's compartment.
 * Reflected classes are defined on demand, parents before children, and each definition is owned
 * by the class's engine slot, which deletes it when freed. Script entries are counted, so the
 * promise queue drains only when the outermost entry returns. Finalisers hand references to a
 * process-wide list that is emptied after each collection and at teardown, and the destructor
 * takes things down in a fixed order: classes detached, wrappers unrooted, roots dropped, context
 * destroyed, pending releases flushed, retired records cleared.
 */
#include "JSScripting.h"

#include "JSClasses.h"
#include "JSGlobals.h"
#include "JSProcess.h"
#include "JSReferenceable.h"
#include "JSRootedValue.h"
#include "JSScriptEnvironment.h"
#include "JSScripting/JSScripting.h"

#include "Engine/Assert.h"
#include "Engine/Log.h"
#include "Engine/ScriptingHost.h"

#include <js/ContextOptions.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/GCAPI.h>
#include <js/Initialization.h>
#include <js/Promise.h>
#include <js/Realm.h>

#include <deque>

namespace Tessel3D
{

namespace
{

// Shared by the class realm's global and every environment's global.
JSClass GLOBAL_CLASS = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};

// References finalisers gave up, released after the collection (one engine per
// process, on the main thread).
std::vector<CBaseObject*> g_PendingReleases;

// Reads the private pointer CreateEnvironment sets on each resource realm; null for a null realm
// and for the class realm, which never gets one.
CJSScriptEnvironment* GetRealmEnvironment(JS::Realm* pRealm)
{
    return pRealm ? static_cast<CJSScriptEnvironment*>(JS::GetRealmPrivate(pRealm)) : nullptr;
}

// Logs the report of an exception value: its message, then where it was raised.
void ReportException(JSContext* cx, const JS::ExceptionStack& exception)
{
    JS::ErrorReportBuilder report(cx);
    // When no report can be built, the exception is cleared and nothing is logged.
    if (!report.init(cx, exception, JS::ErrorReportBuilder::WithSideEffects))
    {
        JS_ClearPendingException(cx);
        return;
    }
    const JSErrorReport* pReport = report.report();
    // A warning reaching this point trips an assertion but is still logged as an error below.
    if (pReport && pReport->isWarning())
        ReportAssertion("!JSREPORT_IS_WARNING(report.report()->flags)", __FILE__, __PRETTY_FUNCTION__, __LINE__);
    LogError("%s", report.toStringResult().c_str());
    // The location line is written only when the report names a file.
    if (pReport && pReport->filename)
        LogError("File: %s Line: %d Column: %d", pReport->filename, static_cast<int>(pReport->lineno),
                 static_cast<int>(pReport->column));
}

} // namespace

std::unique_ptr<CScriptingVM> CreateJSScripting(CScriptingHost* pHost)
{
    return std::make_unique<CJSScripting>(pHost);
}

// The engine's hooks. Promise jobs wait in a queue until the script code that
// queued them returns to the server, then run in order, each in its own realm
// and environment. A promise rejected without a handler is reported once the
// queue is empty, unless a handler was attached by then. A collected realm
// releases its environment, wrappers' weak pointers follow each collection and
// references finalisers gave up are released after it.
struct CJSScripting::Callbacks final : public JS::JobQueue
{
    explicit Callbacks(CJSScripting& engine) : m_Engine(engine) {}

    JSObject* getIncumbentGlobal(JSContext* cx) override { return JS::CurrentGlobalOrNull(cx); }

    // Only the job function is kept; the promise, allocation site and incumbent global are
    // ignored. The CJSRootedValue keeps the job alive across collections while it waits.
    bool enqueuePromiseJob(JSContext*, JS::HandleObject, JS::HandleObject job, JS::HandleObject,
                           JS::HandleObject) override
    {
        m_Jobs.push_back(std::make_unique<CJSRootedValue>(m_Engine, JS::ObjectValue(*job)));
        return true;
    }

    void runJobs(JSContext*) override { RunJobs(); }
    bool empty() const override { return m_Jobs.empty(); }

    // Nothing is set aside, so jobs queued during a nested drain join the same deque.
    js::UniquePtr<SavedJobQueue> saveJobQueue(JSContext*) override { return js::MakeUnique<SavedJobQueue>(); }

    void RunJobs()
    {
        JSContext* cx = m_Engine.GetContext();
        while (!m_Jobs.empty())
        {
            // The job is taken off the queue before it runs, so jobs it queues go to the back and
            // are run by this same loop.
            std::unique_ptr<CJSRootedValue> pJob = std::move(m_Jobs.front());
            m_Jobs.pop_front();
            JS::RootedValue job(cx, pJob->Get());
            // A held value that is no longer an object is skipped.
            if (!job.isObject())
                continue;
            JSAutoRealm realm(cx, &job.toObject());
            // Entering the job's realm and making its environment current lets native calls made
            // by the job see the resource that queued it.
            CEnvironmentScope scope(&m_Engine, GetRealmEnvironment(JS::GetObjectRealmOrNull(&job.toObject())));
            JS::RootedValue result(cx);
            // A failing job is logged and the loop goes on to the next one.
            if (!JS::Call(cx, JS::UndefinedHandleValue, job, JS::HandleValueArray::empty(), &result))
                m_Engine.HandleError();
        }
        // Runs after the drain, so a handler attached by a later job removes the promise from
        // m_Rejected before it is reported.
        ReportUnhandledRejections();
    }

    void ReportUnhandledRejections()
    {
        JSContext* cx = m_Engine.GetContext();
        std::vector<std::unique_ptr<CJSRootedValue>> rejected;
        // Swapped out first: reporting can run script code, and rejections that causes are
        // reported on the next drain.
        rejected.swap(m_Rejected);
        for (const auto& pPromise : rejected)
        {
            JS::RootedObject promise(cx, pPromise->GetObject());
            if (!promise)
                continue;
            JSAutoRealm realm(cx, promise);
            JS::RootedValue reason(cx, JS::GetPromiseResult(promise));
            // Built from the rejection reason alone, with no saved stack.
            ReportException(cx, JS::ExceptionStack(cx, reason, nullptr));
        }
    }

    // Unhandled adds a rooted entry; Handled removes every entry for that promise, so a handler
    // attached after the rejection cancels the report.
    static void OnRejection(JSContext* cx, bool, JS::HandleObject promise, JS::PromiseRejectionHandlingState state,
                            void* pData)
    {
        auto& rejected = static_cast<Callbacks*>(pData)->m_Rejected;
        if (state == JS::PromiseRejectionHandlingState::Unhandled)
            rejected.push_back(
                std::make_unique<CJSRootedValue>(CJSScripting::FromContext(cx), JS::ObjectValue(*promise)));
        else
            std::erase_if(rejected, [&](const auto& pRejected) { return pRejected->GetObject() == promise; });
    }

    // Gives back the reference CreateEnvironment took for the realm; for the class realm there is
    // no environment and nothing is released.
    static void OnRealmDestroyed(JS::GCContext*, JS::Realm* pRealm)
    {
        if (CJSScriptEnvironment* pEnvironment = GetRealmEnvironment(pRealm))
            pEnvironment->Release();
    }

    // pData is the engine registered in Initialise; each wrapper updates its weak pointer after
    // the sweep.
    static void OnSweep(JSTracer* trc, void* pData)
    {
        for (CJSReferenceable* pReferenceable : static_cast<CJSScripting*>(pData)->m_Referenceables)
            pReferenceable->UpdateWeakPointer(trc);
    }

    static void OnCollection(JSContext*, JSGCStatus status, JS::GCReason, void*)
    {
        if (status == JSGC_END)
            ReleasePendingObjects();
    }

    CJSScripting& m_Engine;
    std::deque<std::unique_ptr<CJSRootedValue>> m_Jobs;
    std::vector<std::unique_ptr<CJSRootedValue>> m_Rejected;
};

// The context is not made here; Initialise makes it when the first environment is created.
CJSScripting::CJSScripting(CScriptingHost* pHost)
    : CScriptingVM(pHost, "SpiderMonkey"), m_CallThunk({}, {}, CallFunctionThunk, nullptr)
{
}

CJSScripting::~CJSScripting()
{
    // An engine that never started has no context, roots or hooks to undo.
    if (!m_cx)
        return;
    // Returning true keeps the visit going over every class.
    GetHost()->GetRoot().VisitClasses(
        [this](const ReflectedClass& type)
        {
            if (CJSScriptingClass* pScriptClass = CJSScriptingClass::Of(*this, &type))
                pScriptClass->Detach();
            return true;
        });
    m_pRootClass.reset();
    // Wrappers are unrooted and roots dropped before the context goes, because persistent roots
    // must not outlive their context.
    for (CJSReferenceable* pReferenceable : m_Referenceables)
        pReferenceable->Unroot();
    for (CJSRootedValue* pRoot : m_Roots)
        pRoot->Drop();
    m_Roots.clear();
    m_ClassGlobal.reset();
    JS_RemoveWeakPointerZonesCallback(m_cx, &Callbacks::OnSweep);
    // Destroying the context finalises the remaining objects, whose finalisers may queue releases;
    // those are flushed just after.
    JS_DestroyContext(m_cx);
    m_cx = nullptr;
    ReleasePendingObjects();
    // Records go last, once no object that counts against them can be finalised.
    m_RetiredClassRecords.clear();
}

void CJSScripting::ReleaseAfterCollection(CBaseObject* pObject)
{
    // Static and process-wide, so finalisers can queue without reaching an engine.
    g_PendingReleases.push_back(pObject);
}

void CJSScripting::ReleasePendingObjects()
{
    // A destructor may run a collection whose finalisers queue more; each batch
    // is taken whole, so those wait for the next pass.
    while (!g_PendingReleases.empty())
    {
        std::vector<CBaseObject*> batch;
        batch.swap(g_PendingReleases);
        for (CBaseObject* pObject : batch)
            pObject->Release();
    }
}

// Kept until its live object count reaches zero; checked only after an explicit CollectGarbage.
void CJSScripting::RetireClassRecord(std::unique_ptr<SJSClassRecord> pRecord)
{
    m_RetiredClassRecords.push_back(std::move(pRecord));
}

void CJSScripting::FreeUnusedClassRecords()
{
    std::erase_if(m_RetiredClassRecords, [](const auto& pRecord) { return pRecord->m_LiveObjects == 0; });
}

bool CJSScripting::DefineClasses()
{
    // Reported as success; Initialise replays the request once the class realm exists.
    if (!m_cx)
    {
        m_bDefineClassesPending = true;
        return true;
    }
    // Definitions are made in the class realm, so prototypes live there.
    JSAutoRealm realm(m_cx, GetClassGlobal());
    if (GetHost()->GetRoot().VisitClasses([this](ReflectedClass& type) { return DefineClass(type); }))
        return true;
    HandleError();
    return false;
}

bool CJSScripting::DefineClass(ReflectedClass& type)
{
    // Already defined: this ends the recursion on shared parents. Example: child B visited before
    // its parent A defines A first, and the later visit of A returns here.
    if (type.GetEngineData(GetIdentifier()))
        return true;
    // A parent registered after its child (or elsewhere in the tree) is defined first.
    const CJSScriptingClass* pParent = m_pRootClass.get();
    if (ReflectedClass* pParentType = type.GetParent())
    {
        if (!DefineClass(*pParentType))
            return false;
        pParent = CJSScriptingClass::Of(*this, pParentType);
    }
    auto pClass = std::make_unique<CJSScriptingClass>(this, &type, type.GetName());
    if (!pClass->Initialise(m_cx, pParent))
        return false;
    // Deletes the class when the type frees its engine slot.
    auto release = [](void** ppHandle)
    {
        delete static_cast<CJSScriptingClass*>(*ppHandle);
        *ppHandle = nullptr;
    };
    if (!type.SetEngineData(GetIdentifier(), pClass.get(), release))
    {
        // Raised as a pending exception so the caller's HandleError logs it; pClass still owns the
        // class and deletes it.
        JS_ReportErrorUTF8(m_cx, "Class %s has no free engine slot", type.GetName().c_str());
        return false;
    }
    // Ownership now belongs to the engine slot.
    pClass.release();
    return true;
}

CJSScriptingClass* CJSScripting::GetScriptingClass(ReflectedClass& type)
{
    if (CJSScriptingClass* pClass = CJSScriptingClass::Of(*this, &type))
        return pClass;
    JSAutoRealm realm(m_cx, GetClassGlobal());
    // Not yet defined: defined now in the class realm, parents included.
    if (DefineClass(type))
        return CJSScriptingClass::Of(*this, &type);
    HandleError();
    return nullptr;
}

void CJSScripting::CollectGarbage()
{
    if (!m_cx)
        return;
    JS_GC(m_cx);
    // Runs after a full collection, so live counts reflect the objects just finalised.
    FreeUnusedClassRecords();
}

bool CJSScripting::Initialise()
{
    // Idempotent once the context exists.
    if (m_cx)
        return true;
    if (!StartJSProcess())
        return false;
    m_cx = JS_NewContext(HEAP_LIMIT);
    TESSEL_ASSERT(m_cx != nullptr);
    if (!m_cx)
        return false;
    // Lets FromContext find the engine from any callback.
    JS_SetContextPrivate(m_cx, this);
    JS_SetGCParameter(m_cx, JSGC_MAX_NURSERY_BYTES, NURSERY_SIZE);
    // Promise rejections carry the awaiting callers in their stacks; scripts of a
    // game server have no use for WebAssembly.
    JS::ContextOptionsRef(m_cx).setAsyncStack(true).setWasm(false);
    // Every hook is installed before any realm or global exists.
    m_pCallbacks = std::make_unique<Callbacks>(*this);
    JS::SetJobQueue(m_cx, m_pCallbacks.get());
    JS::SetPromiseRejectionTrackerCallback(m_cx, &Callbacks::OnRejection, m_pCallbacks.get());
    JS::SetDestroyRealmCallback(m_cx, &Callbacks::OnRealmDestroyed);
    JS_AddWeakPointerZonesCallback(m_cx, &Callbacks::OnSweep, this);
    JS_SetGCCallback(m_cx, &Callbacks::OnCollection, nullptr);
    // On failure the context is destroyed and m_cx reset, so the next CreateEnvironment tries
    // again.
    if (!JS::InitSelfHostedCode(m_cx) || !CreateClassRealm())
    {
        JS_DestroyContext(m_cx);
        m_cx = nullptr;
        return false;
    }
    // A DefineClasses that arrived before the context is carried out now.
    if (m_bDefineClassesPending)
    {
        m_bDefineClassesPending = false;
        return DefineClasses();
    }
    return true;
}

bool CJSScripting::CreateClassRealm()
{
    JS::RealmOptions options;
    JS::RootedObject global(m_cx, JS_NewGlobalObject(m_cx, &GLOBAL_CLASS, nullptr, JS::FireOnNewGlobalHook, options));
    TESSEL_ASSERT(global);
    if (!global)
    {
        LogError("Cannot create the JavaScript class realm");
        return false;
    }
    JSAutoRealm realm(m_cx, global);
    // The root class has no reflected type and is the base of every class with no parent.
    m_pRootClass = std::make_unique<CJSScriptingClass>(this, nullptr, "Referenceable");
    if (!JS::InitRealmStandardClasses(m_cx) || !m_pRootClass->Initialise(m_cx, nullptr))
    {
        HandleError();
        m_pRootClass.reset();
        return false;
    }
    // Set only on success, so a null GetClassGlobal means there is no class realm.
    m_ClassGlobal = std::make_unique<JS::PersistentRootedObject>(m_cx, global);
    return true;
}

CScriptEnvironment* CJSScripting::CreateEnvironment(std::string_view)
{
    if (!Initialise())
        return nullptr;
    // Every realm joins the class realm's compartment, so wrappers and prototypes
    // are reached directly from every resource.
    JS::RealmOptions options;
    options.creationOptions().setExistingCompartment(GetClassGlobal());
    JS::RootedObject global(m_cx,
                            JS_NewGlobalObject(m_cx, &GLOBAL_CLASS, nullptr, JS::DontFireOnNewGlobalHook, options));
    if (!global)
    {
        HandleError();
        return nullptr;
    }
    auto* pEnvironment = new CJSScriptEnvironment(this, global);
    // The realm's reference, given back when the engine collects the realm.
    pEnvironment->AddRef();
    // Links the realm to the environment for GetRealmEnvironment and OnRealmDestroyed.
    JS::SetRealmPrivate(JS::GetObjectRealmOrNull(global), pEnvironment);
    {
        JSAutoRealm realm(m_cx, global);
        if (!DefineStandardGlobals(m_cx, global, GetHost()->GetDefines()) ||
            !DefineGlobals(GetHost()->GetRoot(), global))
        {
            HandleError();
            // Drops the global and the owner's reference; the realm's reference lasts until the
            // realm is collected.
            pEnvironment->Destroy();
            return nullptr;
        }
        JS_FireOnNewGlobalObject(m_cx, global);
    }
    // The result is ignored; the environment is returned even when this script fails.
    pEnvironment->Evaluate(THREAD_SCRIPT, "builtin");
    return pEnvironment;
}

void CJSScripting::LeaveScript()
{
    // Inner exits only count down. Example: depth 2 to 1 returns here, 1 to 0 drains the queue.
    if (--m_ScriptDepth != 0)
        return;
    // The jobs' own entries must not drain the queue again.
    ++m_ScriptDepth;
    m_pCallbacks->RunJobs();
    --m_ScriptDepth;
}

CJSScriptEnvironment* CJSScripting::GetCallingEnvironment() const
{
    // Assumes the current environment was made by this engine.
    return static_cast<CJSScriptEnvironment*>(GetCurrentEnvironment());
}

void CJSScripting::HandleError()
{
    JS::ExceptionStack exception(m_cx);
    // Nothing to steal (an uncatchable error, for instance): the pending state is cleared and
    // nothing is logged.
    if (!JS::StealPendingExceptionStack(m_cx, &exception))
    {
        JS_ClearPendingException(m_cx);
        return;
    }
    ReportException(m_cx, exception);
}

} // namespace Tessel3D
