"""What the tests and benchmarks fake: the host, the model's answers and the clock."""
