/*
 * Implements a Python type whose instances run a C++ body but present themselves as ordinary
 * Python functions. make_closure creates an instance that owns a Definition and one captured
 * object; a call checks its arguments against the Signature and passes them to the body with that
 * object. The getters answer introspection from the same Definition, and make_class gathers such
 * functions into a Python class. What can throw under the interpreter's calls runs inside
 * at_boundary, because no C++ exception may cross C code.
 */
#include "support/function.h"

#include "support/error.h"
#include "support/format.h"
#include "support/globals.h"
#include "support/thread_exit.h"

namespace ai {
namespace {

struct Definition {
  Signature signature;
  ClosureBody body;
  // Starts as the plain name and must stay declared after `signature`, from which it is
  // initialised. make_class later changes it to the form "Class.method".
  Text qualified_name = signature.name;
};

struct FunctionObject {
  PyObject base;
  Definition* definition;  // Owned.
  PyObject* captured;      // Owned. Never changes, so a cycle is broken at one of its other links.
};

FunctionObject& function_of(PyObject* self) { return *reinterpret_cast<FunctionObject*>(self); }

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the signature of CPython's `tp_call`.
PyObject* call(PyObject* self, PyObject* positional, PyObject* keywords) {
  return at_boundary<PyObject*>(nullptr, [&] {
    const ParkAtThreadExit parking;
    const FunctionObject& function = function_of(self);
    const Arguments arguments(function.definition->signature,
                              py::reinterpret_borrow<py::tuple>(positional), keywords);
    const auto captured = py::reinterpret_borrow<py::object>(function.captured);
    // release() gives the interpreter the new reference that `tp_call` must return.
    return function.definition->body(captured, arguments).release().ptr();
  });
}

PyObject* bind_to_instance(PyObject* self, PyObject* instance, PyObject* /*owner*/) {
  // Looked up on the class there is no instance, and the function itself is returned. Looked up on
  // an instance it becomes a bound method, which passes that instance as the first argument.
  return instance == nullptr ? Py_NewRef(self) : PyMethod_New(self, instance);
}

int traverse(PyObject* self, visitproc visit, void* arg) {
  // Shows the collector the one Python reference through which a cycle can run. The Definition's
  // own objects are not reported.
  Py_VISIT(function_of(self).captured);
  return 0;
}

void destroy(PyObject* self) {
  // Untracking comes first, so that the collector cannot traverse an object whose fields are
  // already gone.
  PyObject_GC_UnTrack(self);
  delete function_of(self).definition;
  // Py_DECREF takes no null, so make_closure must be given a real object even when there is
  // nothing to capture.
  Py_DECREF(function_of(self).captured);
  PyObject_GC_Del(self);
}

// The getter of an attribute that is computed from the function's Signature.
template <auto kRead>
PyObject* describe(PyObject* self, void* /*closure*/) {
  return at_boundary<PyObject*>(nullptr, [&] {
    // kRead may be a data member, a member function or a free function that takes a Signature;
    // std::invoke treats them alike.
    return to_python(std::invoke(kRead, function_of(self).definition->signature)).release().ptr();
  });
}

// Ignores its argument, which is there only so that describe can call it.
Text module_of(const Signature& /*signature*/) { return module_name(); }

PyObject* qualified_name_of(PyObject* self, void* /*closure*/) {
  return Py_NewRef(function_of(self).definition->qualified_name.ptr());
}

PyObject* python_function_type(PyObject* /*self*/, void* /*closure*/) {
  // Makes isinstance(f, types.FunctionType) true, and with it inspect.isfunction, although type(f)
  // is still the type defined here.
  return Py_NewRef(&PyFunction_Type);
}

// A code object without instructions, which names the function and the file that holds it.
PyObject* code_of(PyObject* self, void* /*closure*/) {
  return at_boundary<PyObject*>(nullptr, [&] {
    const Definition& definition = *function_of(self).definition;
    const auto name = definition.signature.name.cast<std::string>();
    const py::object empty =
        adopt(reinterpret_cast<PyObject*>(PyCode_NewEmpty("", name.c_str(), 0)));
    // PyCode_NewEmpty takes only C strings, so the file and the qualified name are put in
    // afterwards, in a copy. Each access builds a new code object.
    return empty
        .attr("replace")("co_filename"_a = module_file(),
                         "co_qualname"_a = definition.qualified_name)
        .release()
        .ptr();
  });
}

PyObject* globals_of(PyObject* /*self*/, void* /*closure*/) {
  return at_boundary<PyObject*>(nullptr, [] {
    const py::object module = adopt(PyImport_Import(module_name().ptr()));
    // PyModule_GetDict lends its reference, so a new one is taken before `module` goes out of
    // scope.
    return Py_NewRef(PyModule_GetDict(module.ptr()));
  });
}

// As Python pickles its functions: by name, so that only one of the module's own names crosses.
PyObject* reduce(PyObject* self, PyObject* /*unused*/) {
  // Pickle reads a string from `__reduce__` as the name of a global, to be found in the module
  // that `__module__` gives.
  return Py_NewRef(function_of(self).definition->qualified_name.ptr());
}

PyObject* represent(PyObject* self) {
  return PyUnicode_FromFormat("<function %U at %p>",
                              function_of(self).definition->qualified_name.ptr(), self);
}

PyTypeObject* function_type() {
  // Static, like the methods below, because the type keeps pointers into both arrays. The empty
  // last entry marks the end.
  static std::array<PyGetSetDef, 9> attributes{{
      {"__name__", describe<&Signature::name>, nullptr, nullptr, nullptr},
      {"__qualname__", qualified_name_of, nullptr, nullptr, nullptr},
      {"__doc__", describe<&Signature::doc>, nullptr, nullptr, nullptr},
      {"__text_signature__", describe<&Signature::render>, nullptr, nullptr, nullptr},
      {"__module__", describe<&module_of>, nullptr, nullptr, nullptr},
      {"__class__", python_function_type, nullptr, nullptr, nullptr},
      {"__code__", code_of, nullptr, nullptr, nullptr},
      {"__globals__", globals_of, nullptr, nullptr, nullptr},
      {},
  }};
  static std::array<PyMethodDef, 2> methods{{
      {"__reduce__", reduce, METH_NOARGS, nullptr},
      {},
  }};
  static PyTypeObject type{};
  // The fields are filled in once. PyType_Ready runs on each call, but returns at once for a type
  // that is ready.
  if (type.tp_name == nullptr) {
    Py_SET_REFCNT(&type, 1);
    type.tp_name = "lib.ai.function";
    type.tp_basicsize = sizeof(FunctionObject);
    // Python code cannot instantiate the type, which would give an object without a Definition.
    // The GC flag requires the traverse function and the PyObject_GC calls used here.
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_DISALLOW_INSTANTIATION;
    type.tp_call = call;
    type.tp_repr = represent;
    type.tp_descr_get = bind_to_instance;
    type.tp_traverse = traverse;
    type.tp_dealloc = destroy;
    type.tp_getset = attributes.data();
    type.tp_methods = methods.data();
  }
  if (PyType_Ready(&type) < 0) throw py::error_already_set();
  return &type;
}

}  // namespace

py::object make_closure(Signature signature, py::object captured, ClosureBody body) {
  // The unique_ptr keeps the definition until the allocation has succeeded, so a failure there
  // leaks nothing.
  auto definition = std::make_unique<Definition>(Definition{std::move(signature), std::move(body)});
  auto* function = PyObject_GC_New(FunctionObject, function_type());
  if (function == nullptr) throw py::error_already_set();
  function->definition = definition.release();
  function->captured = captured.release().ptr();
  // PyObject_GC_New leaves the fields unset, so tracking must wait until both are filled: the
  // collector may call traverse from then on.
  PyObject_GC_Track(function);
  return adopt(&function->base);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a name and a doc, as literals.
py::object make_class(const char* name, const char* doc, const std::vector<py::object>& methods,
                      py::handle base) {
  const py::dict members("__module__"_a = module_name(), "__doc__"_a = doc);
  for (const py::object& method : methods) {
    const Text method_name = method.attr("__name__");
    if (Py_IS_TYPE(method.ptr(), function_type())) {
      // For a class "Shape", the method "area" becomes "Shape.area". The name lives in the
      // function itself, so one function given to two classes keeps the name from the later one.
      function_of(method.ptr()).definition->qualified_name = fmt("{}.{}", name, method_name);
    }
    members[method_name] = method;
  }
  // Calls the metaclass of `base`, as a class statement would, so a base with a metaclass of its
  // own has its hooks run.
  return py::type::of(base)(name, py::make_tuple(base), members);
}

py::object discarding_writer() {
  // An attribute of a namespace instance is not bound as a method, so `write` receives just what
  // the caller passes.
  return import_from("types", "SimpleNamespace")(
      "write"_a = make_function({"write", {param::args()}}, [](const Arguments&) {}));
}

}  // namespace ai
