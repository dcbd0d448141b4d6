/*
 * Declares the LLM functions to Python by pairing parameter lists with adapters that read a call's
 * Arguments and build the native structs from them. declare_llm runs the groups of declarations in
 * turn. The parameter lists and the readers subject, client and model_settings are tied only by
 * argument names written as strings, so a rename has to be made on both sides.
 */
#include "llm/bindings.h"

#include "core/globals.h"
#include "core/time_limit.h"
#include "llm/classifier.h"
#include "llm/connectivity.h"
#include "llm/guarded.h"
#include "llm/matcher.h"
#include "llm/reply.h"
#include "llm/retry.h"
#include "llm/self_tests.h"
#include "support/clock.h"

namespace ai {
namespace {

// The common tail of the classifier's and the matcher's signatures. Its order counts for callers
// of both that pass these arguments by position.
Parameters subject_parameters() {
  return {param::optional_text("filename"), param::optional_dict("reference_items"),
          param::text("language", "Chinese")};
}

Parameters classifier_parameters() {
  return Parameters{param::text("content"), param::any("llm"),
                    param::optional_text("custom_prompt")} +
         subject_parameters();
}

// Here custom_prompt is text with a default, while the classifier's is optional; subject reads
// both through optional_text.
Parameters matcher_parameters() {
  return Parameters{param::text("content"), param::list("existing_categories"), param::any("llm"),
                    param::text("custom_prompt", "")} +
         subject_parameters();
}

// Works for signatures made by classifier_parameters or matcher_parameters. It leaves out llm and
// existing_categories, which client and call_matcher read themselves.
Subject subject(const Arguments& args) {
  return {.content = args.text("content"),
          .custom_prompt = args.optional_text("custom_prompt"),
          .filename = args.optional_text("filename"),
          .reference_items = {args["reference_items"]},
          .language = {args.text("language")}};
}

Client client(const Arguments& args) { return Client(args["llm"]); }

// The native function is a template argument, so each instantiation is a plain function of
// Arguments with nothing to capture. classify_document and safe_classify_document thus share one
// conversion of arguments and result.
template <Classification (*kClassify)(const Subject&, const Client&)>
py::object call_classifier(const Arguments& args) {
  return kClassify(subject(args), client(args)).record();
}

template <Text (*kMatch)(const Subject&, const py::list&, const Client&)>
Text call_matcher(const Arguments& args) {
  return kMatch(subject(args), args.list("existing_categories"), client(args));
}

// The argument `function`, called with the extra arguments.
std::function<py::object()> forwarded_call(const Arguments& args, const char* function) {
  // Holds args by reference, so the callable must not outlive the exported function's call. The
  // arguments are unpacked anew on each invocation, which lets a retry repeat the call with the
  // same ones.
  return [&args, function] { return args[function](*args["args"], **args["kwargs"]); };
}

void declare_clients(Exports& exports) {
  const Parameters creation = model_parameters() + Parameters{param::real("temperature", 0.0)};
  // model_parameters declares no temperature, so model_settings cannot read one; it is added here
  // for the two functions whose signatures have it.
  const auto settings = [](const Arguments& args) {
    ModelSettings model = model_settings(args);
    model.temperature = args.real("temperature");
    return model;
  };
  // Captured by copy, because the callback runs when Python calls the function, after the local
  // settings is gone.
  exports.function({"create_llm", creation},
                   [=](const Arguments& args) { return create_llm(settings(args)).object(); });
  exports.function({"create_robust_llm", creation + Parameters{param::integer("max_retries", 1),
                                                               param::integer("timeout", 60)}},
                   [=](const Arguments& args) {
                     return create_robust_llm(settings(args), args.integer("max_retries")).object();
                   });
  // The name comes from the global itself, so the exported set and the code that looks it up
  // cannot drift apart. A WeakSet does not keep its members alive: a client that nothing else
  // refers to drops out.
  exports.value(globals::kOwnHttpClients.name(),
                [] { return import_from("weakref", "WeakSet")(); });
  exports.function({"_create_thread_safe_http_client"},
                   [](const Arguments&) { return create_http_client(); });
  exports.function({"_force_close_llm_client", {param::any("llm")}},
                   [](const Arguments& args) { client(args).force_close(); });
  exports.function(
      {"_is_local_llm", {param::any("llm")}, "检查 LLM 是否是本地模型（llama-cpp-python 驱动）"},
      [](const Arguments& args) { return client(args).is_local(); });
}

void declare_classification(Exports& exports) {
  const Signature classifier{"classify_document", classifier_parameters()};
  const Signature matcher{"match_existing_categories", matcher_parameters()};
  exports.function(classifier, call_classifier<classify_document>);
  exports.function(matcher, call_matcher<match_existing_categories>);
  // Exported as a value, since the result is the object that limit_time_of returns. It wraps a
  // function built from the same signature and adapter as the plain export, so both accept the
  // same arguments.
  exports.value("_safe_classify_document_with_timeout", [=] {
    return limit_time_of(make_function(classifier, call_classifier<classify_document>),
                         kGuardSeconds);
  });
  exports.value("_safe_match_existing_categories_with_timeout", [=] {
    return limit_time_of(make_function(matcher, call_matcher<match_existing_categories>),
                         kGuardSeconds);
  });
  exports.function({"safe_classify_document", classifier_parameters(),
                    "文档分类：本地模型直接同步调用，在线模型使用超时保护"},
                   call_classifier<safe_classify_document>);
  exports.function({"safe_match_existing_categories", matcher_parameters(),
                    "分类匹配：本地模型直接同步调用，在线模型使用超时保护"},
                   call_matcher<safe_match_existing_categories>);
  exports.function({"clean_llm_response", {param::text("response")}},
                   [](const Arguments& args) { return clean_llm_response(args.text("response")); });
}

void declare_priority_classification(Exports& exports) {
  exports.function({"classify_document_with_custom_prompt_priority",
                    classifier_parameters() + Parameters{param::optional_dict("refined_info")}},
                   [](const Arguments& args) {
                     return classify_with_prompt_priority(subject(args), client(args),
                                                          args["refined_info"])
                         .record();
                   });
  // Keyword arguments not named here go to classify_func: a call with (f, 5, content="x") runs
  // f(content="x") with a limit of 5. There is no catch-all for positional ones.
  exports.function({"_classify_with_hard_timeout",
                    {param::any("classify_func"), param::any("timeout_seconds", 60),
                     param::optional("llm_to_close"), param::kwargs()}},
                   [](const Arguments& args) {
                     // Stays empty unless a client was given, so that None is not wrapped as one.
                     std::optional<Client> to_close;
                     if (args.flag("llm_to_close")) to_close.emplace(args["llm_to_close"]);
                     // Unlike forwarded_call, this closure owns the function and its keyword
                     // arguments. It therefore does not depend on args, even if the call should go
                     // on after the time limit.
                     return classify_with_hard_timeout(
                         [classify = args["classify_func"], kwargs = args["kwargs"]] {
                           return classify(**kwargs);
                         },
                         args["timeout_seconds"], to_close);
                   });
}

void declare_retries(Exports& exports) {
  // Parameters after the positional catch-all can be given by keyword only. A call with (f, 1, 2,
  // max_retries=5, x=3) runs f(1, 2, x=3) and keeps the 5 for the retries, so func cannot receive
  // a max_retries or base_delay of its own this way.
  exports.function({"retry_on_rate_limit",
                    {param::any("func"), param::args(), param::any("max_retries", 3),
                     param::any("base_delay", 2), param::kwargs()}},
                   [](const Arguments& args) {
                     return retry_on_rate_limit(forwarded_call(args, "func"),
                                                {.max_retries = args.integer("max_retries"),
                                                 .base_delay = args.real("base_delay")});
                   });
  exports.function({"safe_file_operation",
                    {param::any("operation_func"), param::args(), param::integer("max_retries", 3),
                     param::kwargs()}},
                   [](const Arguments& args) {
                     return safe_file_operation(forwarded_call(args, "operation_func"),
                                                args.integer("max_retries"));
                   });
}

void declare_self_tests(Exports& exports) {
  exports.function(
      {"test_custom_api",
       {param::text("api_base"), param::text("api_key"), param::text("model_name", kDefaultModel)}},
      [](const Arguments& args) {
        return test_custom_api({.api_base = args.text("api_base"),
                                .api_key = args.text("api_key"),
                                .model_name = args.text("model_name")});
      });
  exports.function({"test_reference_items_functionality"},
                   [](const Arguments&) { test_reference_items_functionality(); });
  exports.function({"check_network_connectivity",
                    {param::optional_text("api_base"), param::integer("timeout", kProbeSeconds)}},
                   [](const Arguments& args) {
                     // Zero would make every later socket of the process non-blocking, and a
                     // socket refuses more than it can wait.
                     require_time_out(args["timeout"]);
                     return check_network_connectivity(args.optional_text("api_base"),
                                                       args.integer("timeout"));
                   });
}

}  // namespace

void declare_llm(Exports& exports) {
  declare_clients(exports);
  declare_classification(exports);
  declare_priority_classification(exports);
  declare_retries(exports);
  declare_self_tests(exports);
}

Parameters model_parameters() {
  return {param::any("llm_type", "openai"), param::text("model_name", kDefaultModel),
          param::optional_text("api_base"), param::optional_text("api_key")};
}

// Needs a signature that includes model_parameters. The temperature keeps the default of
// ModelSettings unless the caller sets it afterwards, as declare_clients does.
ModelSettings model_settings(const Arguments& args) {
  return {.kind = args["llm_type"],
          .endpoint = {.api_base = args.optional_text("api_base"),
                       .api_key = args.optional_text("api_key"),
                       .model_name = args.text("model_name")}};
}

}  // namespace ai
