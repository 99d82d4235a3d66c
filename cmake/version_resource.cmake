# veltrane_add_version_resource(TARGET): compiles ui/veltrane.rc (the version
# resource, the manifest and the icon) into TARGET, recompiled when any of its
# inputs changes (veltrane_rc_inputs, made in ui/CMakeLists.txt). Call it from
# the directory that made TARGET.
function(veltrane_add_version_resource target)
  set(rc ${PROJECT_SOURCE_DIR}/ui/veltrane.rc)
  target_sources(${target} PRIVATE ${rc})
  target_link_libraries(${target} PRIVATE veltrane_rc_inputs)
  get_target_property(inputs veltrane_rc_inputs VELTRANE_FILES)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${inputs}")
endfunction()
