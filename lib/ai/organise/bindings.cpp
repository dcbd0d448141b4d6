/*
 * Offers Python three ways to organise a list of files, and two helpers for output folders. Each
 * entry's parameter list is put together from shared pieces; its arguments become one
 * OrganiseOptions, which goes to the standard or the priority run, and the run's result returns as
 * a dict. The entry that chooses between the modes passes its own arguments on, so its list must
 * hold every name that either mode reads.
 */
#include "organise/bindings.h"

#include "core/log.h"
#include "llm/bindings.h"
#include "organise/output_folder.h"
#include "organise/priority_run.h"
#include "organise/standard_run.h"

namespace ai {
namespace {

// The priority mode takes only texts for these two; the standard mode takes anything.
constexpr std::array kTextsInPriorityMode{"image_recognition_method", "llm_type"};

// What all three entries begin with.
Parameters run_parameters() {
  // The pieces are joined in order, with the model's parameters between image_recognition_method
  // and max_workers. A parameter inserted here moves the place of all that follow, in all three
  // entries.
  return Parameters{param::list("files_to_process"),
                    param::text("output_base_dir"),
                    param::any("is_local", false),
                    param::real("confidence_threshold", 0.8),
                    param::any("match_existing", false),
                    param::optional_dict("reference_items"),
                    param::optional_text("custom_prompt"),
                    param::any("image_recognition_method", "tesseract")} +
         model_parameters() +
         Parameters{param::integer("max_workers", 4),     param::optional_text("tesseract_path"),
                    param::optional("progress_callback"), param::any("enable_aggregation", true),
                    param::integer("max_categories", 8),  param::any("enable_deduplication", false),
                    param::text("language", "Chinese")};
}

// The same without their defaults, and with a prompt that cannot be None.
Parameters priority_run_parameters() {
  Parameters parameters = run_parameters();
  for (Parameter& parameter : parameters) {
    const Text name = parameter.name;
    // Applies to the model's parameters as well, since they are already part of the list.
    parameter.default_value.reset();
    // These are replaced whole, the others only lose their default: image_recognition_method turns
    // from anything, by default "tesseract", into a required text, while confidence_threshold
    // stays a real number without its 0.8.
    if (name == "custom_prompt" || name.is_one_of(kTextsInPriorityMode)) {
      parameter = param::text(parameter.name);
    }
  }
  return parameters;
}

// Takes online_model apart from args because process_directory has no parameter of that name to
// read.
OrganiseOptions organise_options(const Arguments& args, const std::optional<Text>& online_model) {
  const ModelSettings model = model_settings(args);
  // A missing api_key becomes empty text here, as a missing custom_prompt does below, while
  // api_base and model_name are passed on as they are.
  const LoadOptions load{.api_key = model.endpoint.api_key.value_or(Text()),
                         .is_local = args.flag("is_local"),
                         .image_recognition_method = args["image_recognition_method"],
                         .online_model = online_model,
                         .api_base = model.endpoint.api_base,
                         .model_name = model.endpoint.model_name,
                         .moonshot_key = args.optional_text("moonshot_key"),
                         .doubao_info = args["doubao_info"]};
  // The sections for both modes are filled whichever run follows, so both entries must accept the
  // parameters behind them.
  return {.output_folder = args.text("output_base_dir"),
          .model = model,
          .each_file = {.load = load,
                        .custom_prompt = args.optional_text("custom_prompt").value_or(Text()),
                        .reference_items = {args["reference_items"]},
                        .language = {args.text("language")}},
          .match_existing = HostFlag(args["match_existing"]),
          .max_workers = args.integer("max_workers"),
          .progress_callback = ProgressCallback(args["progress_callback"]),
          .priority = {.confidence_threshold = args.real("confidence_threshold")},
          .standard = {.tesseract_path = args.optional_text("tesseract_path"),
                       .remove_duplicates = args.flag("enable_deduplication"),
                       .aggregate = HostFlag(args["enable_aggregation"]),
                       .max_categories = args.integer("max_categories")}};
}

py::dict call_standard(const Arguments& args) {
  // With nullopt here, an online_model given to the choosing entry has no effect once that entry
  // falls back to the standard mode.
  return organise_standard(args.list("files_to_process"), organise_options(args, std::nullopt))
      .dict();
}

py::dict call_priority(const Arguments& args) {
  return organise_with_priority(args.list("files_to_process"),
                                organise_options(args, args.optional_text("online_model")))
      .dict();
}

py::dict call_chosen_mode(const Arguments& args) {
  const std::optional<Text> prompt = args.optional_text("custom_prompt");
  // Priority mode needs the switch on and a prompt with some content. A prompt of spaces alone
  // goes to the standard mode, even with the switch on.
  if (!args.flag("enable_custom_prompt_priority") || !prompt || prompt->is_blank()) {
    log::info("📋 使用标准分类模式");
    return call_standard(args);
  }
  log::info("🎯 启用自定义提示词优先级模式: {}", prompt);
  // This entry's own list accepts any value for the two, as the standard mode does. The check
  // makes up for the text parameters through which the direct priority entry demands a str.
  for (const char* name : kTextsInPriorityMode) require_type(name, args[name], PyUnicode_Type);
  return call_priority(args);
}

}  // namespace

void declare_organise(Exports& exports) {
  const Parameters services{param::optional_text("moonshot_key"),
                            param::optional_dict("doubao_info")};
  const Parameters priority_services = Parameters{param::optional_text("online_model")} + services;
  // On by default, so giving a prompt is enough to get the priority mode.
  const Parameters mode_switch{param::any("enable_custom_prompt_priority", true)};
  exports.function({"process_directory", run_parameters() + services}, call_standard);
  // The services are appended after the defaults have been stripped, so the stripping does not
  // touch them.
  exports.function(
      {"_process_directory_with_priority", priority_run_parameters() + priority_services},
      call_priority);
  exports.function({"process_directory_with_custom_prompt_priority",
                    run_parameters() + mode_switch + priority_services},
                   call_chosen_mode);
  exports.function(
      {"get_existing_categories", {param::text("output_dir")}},
      [](const Arguments& args) { return get_existing_categories(args.text("output_dir")); });
  exports.function({"remove_empty_directories", {param::text("directory")}},
                   [](const Arguments& args) { remove_empty_directories(args.text("directory")); });
}

}  // namespace ai
