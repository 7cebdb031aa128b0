/*
 * Turns compile-time knowledge of a component class into a runtime TypeInfo of type-erased
 * functions. ENG_COMPONENT creates a static registrar whose constructor fills in identity, factory
 * and callback bits and passes the info to TypeRegistry::Add. The type's Describe is stored and
 * run later, when the registry is first queried; the TypeBuilder it receives wraps each member or
 * method in a lambda that casts the Component back to its real type. FieldCodec supplies the
 * conversion to and from Json, and is included midway because the builder's definitions need it
 * while the declarations above do not.
 */
#pragma once
// Component types by name. Each type declares its serialised fields and bindable methods once;
// that one declaration serves loading, cloning, the probe and button bindings.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/core/Component.h"

namespace eng {

using Json = nlohmann::json;
class SaveContext;
class LoadContext;

/// Argument of a bound or invoked method call.
using CallArg = std::variant<std::monostate, int, float, std::string, bool>;
// The parameter type a method declares. The CallArg passed to it may hold another alternative,
// which is converted at the call.
enum class ArgKind { None, Int, Float, String, Bool };

// Both functions cast the Component to the declaring type without a runtime check, so pass only
// instances of that type or of one derived from it.
struct FieldInfo {
    std::string name;   ///< as written in files and asked for by the probe
    std::string kind;   ///< a readable type name for tools ("float", "Vector3", "ref", ...)
    std::function<Json(const Component*, SaveContext&)> save;
    std::function<bool(Component*, const Json&, LoadContext&)> load;
};

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component*, const CallArg&)> call;
    // c must be an instance of the type that declared the method; the wrapper casts it statically.
    void Call(Component* c, const CallArg& a) const { call(c, a); }
};

// The registrar fills in identity, create, callbacks and describe. The base pointer and the field
// and method lists are valid only after the registry has finalised, which its lookups ensure.
struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::type_index baseType = typeid(void);
    const TypeInfo* base = nullptr;
    // Empty for abstract types, so test it before calling.
    std::function<std::unique_ptr<Component>()> create;
    uint32_t callbacks = 0;   ///< CallbackBits the type overrides
    int executionOrder = 0;
    bool isBehaviour = false;
    std::vector<FieldInfo> fields;     ///< own and inherited, base first
    std::vector<MethodInfo> methods;   ///< own and inherited
    // Empty when the type has no matching Describe. It may run more than once, so it should only
    // declare entries.
    std::function<void(TypeInfo&)> describe;

    const FieldInfo* FindField(std::string_view n) const;
    const MethodInfo* FindMethod(std::string_view n) const;
    bool IsA(const TypeInfo* other) const;
};

class TypeRegistry {
public:
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index t);
    // Null when T was never registered.
    template <typename T> static const TypeInfo* Of() { return Find(std::type_index(typeid(T))); }
    static std::vector<const TypeInfo*> All();
    static void Add(std::unique_ptr<TypeInfo> info);
};

template <typename T> struct FieldCodec;  // FieldCodec.h

/// Builder handed to a type's `static void Describe(TypeBuilder<T>&)`.
template <typename T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // C is deduced from the member pointer and may be a base of T, so a type can expose members it
    // inherits.
    template <typename M, typename C>
    TypeBuilder& Field(std::string name, M C::*member);
    // For values reached through accessors rather than a plain member.
    template <typename M>
    TypeBuilder& Property(std::string name, std::function<M(const T&)> get, std::function<void(T&, const M&)> set);

    template <typename C> TypeBuilder& Method(std::string name, void (C::*fn)());
    template <typename C> TypeBuilder& Method(std::string name, void (C::*fn)(int));
    template <typename C> TypeBuilder& Method(std::string name, void (C::*fn)(float));
    template <typename C> TypeBuilder& Method(std::string name, void (C::*fn)(bool));
    template <typename C> TypeBuilder& Method(std::string name, void (C::*fn)(const std::string&));
    template <typename C> TypeBuilder& Method(std::string name, void (C::*fn)(std::string));
    // Passing 0 is the same as not calling it: the type then takes its base's order.
    TypeBuilder& ExecutionOrder(int order) { info_.executionOrder = order; return *this; }

private:
    template <typename C, typename F> TypeBuilder& AddMethod(std::string name, ArgKind k, F f);
    TypeInfo& info_;
};

namespace detail {
// Finds overrides at compile time. Naming an inherited member through T gives a pointer to the
// class that declares it, so &T::Update has type void (Behaviour::*)() until T or a class between
// them declares its own Update. The callbacks must be accessible here and not overloaded in T, or
// decltype will not compile.
template <typename T>
uint32_t CallbacksOf() {
    uint32_t m = 0;
    // Components that are not behaviours have none of these members, so the checks must not be
    // instantiated for them; their mask is 0.
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        using B = Behaviour;
        if (!std::is_same_v<decltype(&T::Start), void (B::*)()>) m |= kCbStart;
        if (!std::is_same_v<decltype(&T::Update), void (B::*)()>) m |= kCbUpdate;
        if (!std::is_same_v<decltype(&T::FixedUpdate), void (B::*)()>) m |= kCbFixedUpdate;
        if (!std::is_same_v<decltype(&T::LateUpdate), void (B::*)()>) m |= kCbLateUpdate;
        if (!std::is_same_v<decltype(&T::OnAnimatorIK), void (B::*)(int)>) m |= kCbAnimatorIK;
        using OnCollision = void (B::*)(const Collision&);
        // Enter, Stay and Exit share one bit, so overriding any of the three is enough to set it.
        if (!std::is_same_v<decltype(&T::OnCollisionEnter), OnCollision> ||
            !std::is_same_v<decltype(&T::OnCollisionStay), OnCollision> ||
            !std::is_same_v<decltype(&T::OnCollisionExit), OnCollision>)
            m |= kCbCollision;
        using OnTrigger = void (B::*)(Collider*);
        if (!std::is_same_v<decltype(&T::OnTriggerEnter), OnTrigger> || !std::is_same_v<decltype(&T::OnTriggerStay), OnTrigger> ||
            !std::is_same_v<decltype(&T::OnTriggerExit), OnTrigger>)
            m |= kCbTrigger;
    }
    return m;
}
}  // namespace detail

/// Registers a component type at start-up: `ENG_COMPONENT(BikeControl, Behaviour)` in its .cpp.
template <typename T, typename Base>
struct ComponentRegistrar {
    explicit ComponentRegistrar(const char* name) {
        auto info = std::make_unique<TypeInfo>();
        info->name = name;
        info->type = typeid(T);
        info->baseType = typeid(Base);
        info->isBehaviour = std::is_base_of_v<Behaviour, T>;
        info->callbacks = detail::CallbacksOf<T>();
        // The branch is discarded for abstract types, where new T() would not compile.
        if constexpr (!std::is_abstract_v<T>) info->create = [] { return std::unique_ptr<Component>(new T()); };
        // Matches only a Describe that accepts TypeBuilder<T>. One inherited with a base's builder
        // type does not match, so inherited fields arrive through the registry's base chain and
        // are not declared twice.
        if constexpr (requires(TypeBuilder<T>& b) { T::Describe(b); })
            info->describe = [](TypeInfo& ti) {
                TypeBuilder<T> b(ti);
                T::Describe(b);
            };
        TypeRegistry::Add(std::move(info));
    }
};

// Two levels are needed so that __LINE__ expands before pasting; ENG_CAT2 alone would paste the
// literal text __LINE__.
#define ENG_CAT2(a, b) a##b
#define ENG_CAT(a, b) ENG_CAT2(a, b)
#define ENG_COMPONENT(T, Base) \
    static ::eng::ComponentRegistrar<T, Base> ENG_CAT(eng_component_registrar_, __LINE__)(#T)

}  // namespace eng

#include "engine/core/FieldCodec.h"

namespace eng {

template <typename T>
template <typename M, typename C>
TypeBuilder<T>& TypeBuilder<T>::Field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
    FieldInfo f;
    f.name = name;
    f.kind = FieldCodec<M>::Kind();
    // Captures just the member pointer, because the lambda outlives the builder and the scratch
    // TypeInfo it writes to.
    f.save = [member](const Component* c, SaveContext& ctx) {
        // Goes down to T first and then up to C, so the address is adjusted correctly when C is
        // one of several bases.
        return FieldCodec<M>::Save(static_cast<const C*>(static_cast<const T*>(c))->*member, ctx);
    };
    f.load = [member](Component* c, const Json& j, LoadContext& ctx) {
        return FieldCodec<M>::Load(static_cast<C*>(static_cast<T*>(c))->*member, j, ctx);
    };
    info_.fields.push_back(std::move(f));
    return *this;
}

template <typename T>
template <typename M>
TypeBuilder<T>& TypeBuilder<T>::Property(std::string name, std::function<M(const T&)> get,
                                         std::function<void(T&, const M&)> set) {
    FieldInfo f;
    f.name = name;
    f.kind = FieldCodec<M>::Kind();
    f.save = [get](const Component* c, SaveContext& ctx) { return FieldCodec<M>::Save(get(*static_cast<const T*>(c)), ctx); };
    f.load = [set](Component* c, const Json& j, LoadContext& ctx) {
        // Decoded into a temporary, so the setter runs only after a successful load and a failure
        // leaves the component untouched.
        M v{};
        if (!FieldCodec<M>::Load(v, j, ctx)) return false;
        set(*static_cast<T*>(c), v);
        return true;
    };
    info_.fields.push_back(std::move(f));
    return *this;
}

template <typename T>
template <typename C, typename F>
TypeBuilder<T>& TypeBuilder<T>::AddMethod(std::string name, ArgKind k, F f) {
    MethodInfo m;
    m.name = std::move(name);
    m.arg = k;
    m.call = [f](Component* c, const CallArg& a) { f(static_cast<C*>(static_cast<T*>(c)), a); };
    info_.methods.push_back(std::move(m));
    return *this;
}

namespace detail {
// Declared ahead of the Method templates that use them; the definitions are ordinary functions in
// the .cpp.
int ArgInt(const CallArg& a);
float ArgFloat(const CallArg& a);
bool ArgBool(const CallArg& a);
std::string ArgString(const CallArg& a);
}  // namespace detail

// The method pointer's signature selects the overload, and with it the ArgKind and the converter.
// This one ignores whatever argument is passed.
template <typename T> template <typename C>
TypeBuilder<T>& TypeBuilder<T>::Method(std::string n, void (C::*fn)()) {
    return AddMethod<C>(std::move(n), ArgKind::None, [fn](C* c, const CallArg&) { (c->*fn)(); });
}
template <typename T> template <typename C>
TypeBuilder<T>& TypeBuilder<T>::Method(std::string n, void (C::*fn)(int)) {
    // The argument is converted on each call, so a binding that holds the text "3" reaches an int
    // method as 3.
    return AddMethod<C>(std::move(n), ArgKind::Int, [fn](C* c, const CallArg& a) { (c->*fn)(detail::ArgInt(a)); });
}
template <typename T> template <typename C>
TypeBuilder<T>& TypeBuilder<T>::Method(std::string n, void (C::*fn)(float)) {
    return AddMethod<C>(std::move(n), ArgKind::Float, [fn](C* c, const CallArg& a) { (c->*fn)(detail::ArgFloat(a)); });
}
template <typename T> template <typename C>
TypeBuilder<T>& TypeBuilder<T>::Method(std::string n, void (C::*fn)(bool)) {
    return AddMethod<C>(std::move(n), ArgKind::Bool, [fn](C* c, const CallArg& a) { (c->*fn)(detail::ArgBool(a)); });
}
template <typename T> template <typename C>
TypeBuilder<T>& TypeBuilder<T>::Method(std::string n, void (C::*fn)(const std::string&)) {
    return AddMethod<C>(std::move(n), ArgKind::String, [fn](C* c, const CallArg& a) { (c->*fn)(detail::ArgString(a)); });
}
// Separate from the const reference version because the two method pointer types differ; the
// conversion is the same.
template <typename T> template <typename C>
TypeBuilder<T>& TypeBuilder<T>::Method(std::string n, void (C::*fn)(std::string)) {
    return AddMethod<C>(std::move(n), ArgKind::String, [fn](C* c, const CallArg& a) { (c->*fn)(detail::ArgString(a)); });
}

}  // namespace eng
