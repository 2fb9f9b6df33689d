#include "JSScripting/JSScripting.h"

#include "JSGlobals.h"
#include "JSProcess.h"
#include "JSScriptEnvironment.h"

#include "Engine/Assert.h"
#include "Engine/Log.h"
#include "Engine/ScriptingHost.h"

#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/Initialization.h>
#include <js/Promise.h>
#include <js/Realm.h>
#include <jsapi.h>

namespace Tessel3D
{

namespace
{

JSClass GLOBAL_CLASS = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};

CJSScriptEnvironment* GetRealmEnvironment(JS::Realm* pRealm)
{
    return pRealm ? static_cast<CJSScriptEnvironment*>(JS::GetRealmPrivate(pRealm)) : nullptr;
}

// Logs the report of an exception value: its message, then where it was raised.
void ReportException(JSContext* cx, const JS::ExceptionStack& exception)
{
    JS::ErrorReportBuilder report(cx);
    if (!report.init(cx, exception, JS::ErrorReportBuilder::WithSideEffects))
    {
        JS_ClearPendingException(cx);
        return;
    }
    LogError("%s", report.toStringResult().c_str());
    if (const JSErrorReport* pReport = report.report(); pReport && pReport->filename)
        LogError("File: %s Line: %d Column: %d", pReport->filename, static_cast<int>(pReport->lineno),
                 static_cast<int>(pReport->column));
}

} // namespace

// The engine's hooks: promise jobs run the moment they are queued, the incumbent
// global is the current environment's, a rejected promise's reason is reported
// and a collected realm releases its environment.
struct CJSScripting::Callbacks final : public JS::JobQueue
{
    explicit Callbacks(CJSScripting& engine) : m_Engine(engine) {}

    JSObject* getIncumbentGlobal(JSContext* cx) override { return JS::CurrentGlobalOrNull(cx); }

    bool enqueuePromiseJob(JSContext* cx, JS::HandleObject, JS::HandleObject job, JS::HandleObject,
                           JS::HandleObject) override
    {
        // The job runs in its own realm, whoever settled the promise.
        JSAutoRealm realm(cx, job);
        JS::RootedValue function(cx, JS::ObjectValue(*job));
        JS::RootedValue result(cx);
        if (!JS::Call(cx, JS::UndefinedHandleValue, function, JS::HandleValueArray::empty(), &result))
            m_Engine.HandleError();
        return true;
    }

    void runJobs(JSContext*) override {}
    bool empty() const override { return true; }

    js::UniquePtr<SavedJobQueue> saveJobQueue(JSContext*) override { return js::MakeUnique<SavedJobQueue>(); }

    static void OnRejection(JSContext* cx, bool, JS::HandleObject promise, JS::PromiseRejectionHandlingState, void*)
    {
        JS::RootedValue reason(cx, JS::GetPromiseResult(promise));
        ReportException(cx, JS::ExceptionStack(cx, reason, nullptr));
    }

    static void OnRealmDestroyed(JS::GCContext*, JS::Realm* pRealm)
    {
        if (CJSScriptEnvironment* pEnvironment = GetRealmEnvironment(pRealm))
            pEnvironment->Release();
    }

    CJSScripting& m_Engine;
};

CJSScripting::CJSScripting(CScriptingHost* pHost) : CScriptingVM(pHost, "SpiderMonkey") {}

CJSScripting::~CJSScripting()
{
    if (m_cx)
        JS_DestroyContext(m_cx);
}

bool CJSScripting::DefineClasses()
{
    return true;
}

void CJSScripting::CollectGarbage()
{
    if (m_cx)
        JS_GC(m_cx);
}

bool CJSScripting::Initialise()
{
    if (m_cx)
        return true;
    if (!StartJSProcess())
        return false;
    m_cx = JS_NewContext(HEAP_LIMIT);
    TESSEL_ASSERT(m_cx != nullptr);
    if (!m_cx)
        return false;
    JS_SetGCParameter(m_cx, JSGC_MAX_NURSERY_BYTES, NURSERY_SIZE);
    m_pCallbacks = std::make_unique<Callbacks>(*this);
    JS::SetJobQueue(m_cx, m_pCallbacks.get());
    JS::SetPromiseRejectionTrackerCallback(m_cx, &Callbacks::OnRejection);
    JS::SetDestroyRealmCallback(m_cx, &Callbacks::OnRealmDestroyed);
    if (!JS::InitSelfHostedCode(m_cx))
    {
        JS_DestroyContext(m_cx);
        m_cx = nullptr;
        return false;
    }
    return true;
}

CScriptEnvironment* CJSScripting::CreateEnvironment(std::string_view)
{
    if (!Initialise())
        return nullptr;
    JS::RealmOptions options;
    JS::RootedObject global(m_cx,
                            JS_NewGlobalObject(m_cx, &GLOBAL_CLASS, nullptr, JS::DontFireOnNewGlobalHook, options));
    if (!global)
    {
        LogError("Cannot create a JavaScript global object");
        return nullptr;
    }
    auto* pEnvironment = new CJSScriptEnvironment(this, global);
    // The realm's reference, given back when the engine collects the realm.
    pEnvironment->AddRef();
    JS::SetRealmPrivate(JS::GetObjectRealmOrNull(global), pEnvironment);
    {
        JSAutoRealm realm(m_cx, global);
        if (!DefineStandardGlobals(m_cx, global, GetHost()->GetDefines()))
        {
            HandleError();
            pEnvironment->Destroy();
            return nullptr;
        }
        JS_FireOnNewGlobalObject(m_cx, global);
    }
    pEnvironment->Evaluate(THREAD_SCRIPT, "builtin");
    return pEnvironment;
}

void CJSScripting::HandleError()
{
    JS::ExceptionStack exception(m_cx);
    if (!JS::StealPendingExceptionStack(m_cx, &exception))
    {
        JS_ClearPendingException(m_cx);
        return;
    }
    ReportException(m_cx, exception);
}

} // namespace Tessel3D
