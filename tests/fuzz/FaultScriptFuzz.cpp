// The SDK fault script: read, then asked for every call and fact the stand-ins use.
#include "sdk/FaultScript.h"
#include "tests/fuzz/FuzzSupport.h"

// Writes the input out as the script file before loading it, so each answer that follows draws on
// these bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FreshEngine();
    fuzz::WriteContent("sdk_script.json", fuzz::Text(data, size));
    sdk::FaultScript::Clear();
    sdk::FaultScript::LoadFile((fuzz::ScratchRoot() / "sdk_script.json").string());
    // Reading the length touches the error string handed to the callback; the cast drops the
    // unused value.
    for (const char* call : {"app.checkDependencies", "remoteconfig.fetch", "consent.update", "attribution.init"})
        sdk::FaultScript::Run(call, [](bool, const sdk::CallScript& cs) { (void)cs.error.size(); });
    for (const char* fact : {"consent.status", "consent.answer", "reachability", "remoteConfigServer"})
        sdk::FaultScript::Fact(fact);
    eng::Runtime::AdvanceFrames(2);
    eng::StaticReset::ResetAll();
    return 0;
}
