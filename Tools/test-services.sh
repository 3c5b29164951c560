# Services that the tests need, started by test.sh before ctest and stopped on exit.
# Sourced, not run. Each service exports what the tests read to find it.

vantro_services_start() {
  :
}

vantro_services_stop() {
  :
}
