"""Stand-in for the host's thread manager and its cache of classified files."""

import os


class _ThreadManager:
    def get_workers_for_task(self, task_type, file_count, complexity=None):
        """A local model computes, so it gets few threads; an online one is only waited for."""
        limit = 16 if task_type == "online_model" else 2
        return min(file_count, limit)


class _CacheManager:
    """Remembers a result for the life of the process, until its file changes."""

    def __init__(self):
        self._results = {}

    def get_cache_key(self, file_path):
        try:
            status = os.stat(file_path)
        except OSError:
            return file_path, None, None
        return file_path, status.st_size, status.st_mtime_ns

    def get_cached_result(self, key):
        return self._results.get(key)

    def save_result(self, key, result):
        self._results[key] = result


thread_manager = _ThreadManager()
cache_manager = _CacheManager()
