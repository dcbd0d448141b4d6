"""What the benchmarks share. Every figure is measured against a baseline in the same run."""

import time
from dataclasses import dataclass


@dataclass
class Figure:
    """A measured value with its target, which is `at_most` or `at_least`."""

    name: str
    value: float
    at_most: float | None = None
    at_least: float | None = None

    def __str__(self):
        if self.at_least is None:
            target, met = f"<= {self.at_most:g}", self.value <= self.at_most
        else:
            target, met = f">= {self.at_least:g}", self.value >= self.at_least
        return f"{self.name:<68} {self.value:8.2f}  target {target:<7} {'ok' if met else 'MISSED'}"


def seconds(call):
    start = time.perf_counter()
    call()
    return time.perf_counter() - start


def time_ratio(measured, baseline, rounds=5):
    """The best time of `measured` over the best time of `baseline`; the two take turns."""
    times = [(seconds(measured), seconds(baseline)) for _ in range(rounds)]
    return min(first for first, _ in times) / min(second for _, second in times)
