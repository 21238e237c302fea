# One run's "frames N digest X" lines must be the same on both sides: every
# frame the host sent reached the guest as sent. Leaves the host's line in
# `frames`.
function(expect_same_frames run host_err guest_err)
  string(REGEX MATCH "frames [0-9]+ digest [0-9a-f]+" sent "${host_err}")
  string(REGEX MATCH "frames [0-9]+ digest [0-9a-f]+" got "${guest_err}")
  if(sent STREQUAL "" OR NOT sent STREQUAL got)
    message(FATAL_ERROR "run ${run}: the frames applied are not the frames sent\nhost:  ${sent}\nguest: ${got}")
  endif()
  set(frames "${sent}" PARENT_SCOPE)
endfunction()
