"""Stand-in for the host's video analyser. It has no ffmpeg, so videos go by their names."""


class _FfmpegManager:
    def is_installed(self):
        return False


class _VideoAnalyzer:
    def analyze_video(self, file_path, num_frames):
        """A real host returns {"summary": text, "frame_analyses": [{"content": text}, ...]}."""
        raise RuntimeError("the stand-in cannot analyse videos")


ffmpeg_manager = _FfmpegManager()
video_analyzer = _VideoAnalyzer()
